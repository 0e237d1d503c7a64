// Server certificates judged by Windows' own chain engine, as Windows' own clients judge them, and
// then by checks of ours wherever an engine may be weaker than Windows' (wine's is).
#define CERT_CHAIN_PARA_HAS_EXTRA_FIELDS  // for dwUrlRetrievalTimeout
#include <windows.h>
// After windows.h, which they need; OpenSSL's headers undefine the names of theirs that they use.
#include <wincrypt.h>
#include <wininet.h>
// clang-format off
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <openssl/x509_vfy.h>
// clang-format on

#include <cstring>
#include <memory>
#include <new>
#include <optional>
#include <type_traits>
#include <vector>

#include "net/root_store.h"

namespace net {
namespace {

// A missing intermediate or root is fetched by the engine; the handshake's own limit cannot fire
// while the engine waits, so the fetch has a shorter one of its own.
constexpr DWORD kFetchTimeoutMilliseconds = 3000;

struct StoreCloser {
  void operator()(HCERTSTORE store) const { ::CertCloseStore(store, 0); }
};
using Store = std::unique_ptr<std::remove_pointer_t<HCERTSTORE>, StoreCloser>;

struct CertificateFreer {
  void operator()(PCCERT_CONTEXT certificate) const { ::CertFreeCertificateContext(certificate); }
};
using Certificate = std::unique_ptr<const CERT_CONTEXT, CertificateFreer>;

struct ChainFreer {
  void operator()(PCCERT_CHAIN_CONTEXT chain) const { ::CertFreeCertificateChain(chain); }
};
using Chain = std::unique_ptr<const CERT_CHAIN_CONTEXT, ChainFreer>;

bool outOfMemory() {
  const DWORD error = ::GetLastError();
  return error == ERROR_NOT_ENOUGH_MEMORY || error == ERROR_OUTOFMEMORY ||
         static_cast<HRESULT>(error) == E_OUTOFMEMORY;
}

// The current user's view of a system store, which holds the machine's too.
Store openSystemStore(const wchar_t* name) {
  return Store(::CertOpenStore(CERT_STORE_PROV_SYSTEM_W, 0, 0,
                               CERT_SYSTEM_STORE_CURRENT_USER | CERT_STORE_READONLY_FLAG, name));
}

// Adds `x509` to `store`, once; returns the store's copy, or null when Windows cannot read it.
Certificate addTo(HCERTSTORE store, X509* x509) {
  unsigned char* der = nullptr;
  const int size = i2d_X509(x509, &der);
  if (size <= 0) return nullptr;
  PCCERT_CONTEXT added = nullptr;
  ::CertAddEncodedCertificateToStore(store, X509_ASN_ENCODING, der, static_cast<DWORD>(size),
                                     CERT_STORE_ADD_USE_EXISTING, &added);
  OPENSSL_free(der);
  return Certificate(added);
}

// Returns the chain from the server's certificate to an anchor of the current user's, built by
// the engine with the certificates that the server sent as its only extra help.
Chain buildChain(X509_STORE_CTX* context, int& code) {
  code = X509_V_ERR_OUT_OF_MEM;
  const Store sent(::CertOpenStore(CERT_STORE_PROV_MEMORY, 0, 0, 0, nullptr));
  if (!sent) return nullptr;
  const Certificate leaf = addTo(sent.get(), X509_STORE_CTX_get0_cert(context));
  if (!leaf) {
    if (!outOfMemory()) code = X509_V_ERR_CERT_UNTRUSTED;  // one that Windows cannot read
    return nullptr;
  }
  // What Windows cannot read does not help to build a path.
  STACK_OF(X509)* others = X509_STORE_CTX_get0_untrusted(context);
  for (int i = 0; i < sk_X509_num(others); ++i) (void)addTo(sent.get(), sk_X509_value(others, i));

  char server_authentication[] = szOID_PKIX_KP_SERVER_AUTH;
  LPSTR usages[] = {server_authentication};
  CERT_CHAIN_PARA parameters{};
  parameters.cbSize = sizeof parameters;
  parameters.RequestedUsage.dwType = USAGE_MATCH_TYPE_AND;
  parameters.RequestedUsage.Usage.cUsageIdentifier = 1;
  parameters.RequestedUsage.Usage.rgpszUsageIdentifier = usages;
  parameters.dwUrlRetrievalTimeout = kFetchTimeoutMilliseconds;
  // No revocation flags: no revocation is checked, as on Linux; online checks without a network
  // cost a run 10 to 20 seconds.
  PCCERT_CHAIN_CONTEXT chain = nullptr;
  if (::CertGetCertificateChain(nullptr, leaf.get(), nullptr, sent.get(), &parameters, 0, nullptr,
                                &chain) == FALSE) {
    if (!outOfMemory()) code = X509_V_ERR_UNSPECIFIED;
    return nullptr;
  }
  code = X509_V_OK;
  return Chain(chain);
}

// Returns whether `store` holds `certificate`, found by its hash and compared byte for byte; null
// when its hash cannot be had.
std::optional<bool> holds(HCERTSTORE store, PCCERT_CONTEXT certificate) {
  BYTE hash[20];
  DWORD size = sizeof hash;
  if (::CertGetCertificateContextProperty(certificate, CERT_SHA1_HASH_PROP_ID, hash, &size) ==
      FALSE) {
    return std::nullopt;
  }
  CRYPT_HASH_BLOB blob{size, hash};
  for (PCCERT_CONTEXT copy = nullptr;
       (copy = ::CertFindCertificateInStore(store, X509_ASN_ENCODING, 0, CERT_FIND_SHA1_HASH, &blob,
                                            copy)) != nullptr;) {
    if (copy->cbCertEncoded == certificate->cbCertEncoded &&
        std::memcmp(copy->pbCertEncoded, certificate->pbCertEncoded, copy->cbCertEncoded) == 0) {
      ::CertFreeCertificateContext(copy);
      return true;
    }
  }
  return false;
}

// Returns OpenSSL's code for `certificate` at this moment: not valid yet, expired, or valid.
int timeCodeOf(PCCERT_CONTEXT certificate) {
  const LONG compared = ::CertVerifyTimeValidity(nullptr, certificate->pCertInfo);
  if (compared < 0) return X509_V_ERR_CERT_NOT_YET_VALID;
  return compared > 0 ? X509_V_ERR_CERT_HAS_EXPIRED : X509_V_OK;
}

// A key usage, where the certificate has one, must allow signing certificates.
bool signsCertificates(PCCERT_CONTEXT certificate) {
  BYTE usage[2] = {};
  if (::CertGetIntendedKeyUsage(certificate->dwCertEncodingType, certificate->pCertInfo, usage,
                                sizeof usage)) {
    return (usage[0] & CERT_KEY_CERT_SIGN_KEY_USAGE) != 0;
  }
  return ::GetLastError() == 0;  // no key usage at all
}

// An enhanced key usage, from the certificate or from the store's property of it, must include
// server authentication, or be absent (good for every use). A property with no usages at all,
// which is how a user disables every use of a certificate, allows none.
bool servesServerAuthentication(PCCERT_CONTEXT certificate) {
  DWORD size = 0;
  if (!::CertGetEnhancedKeyUsage(certificate, 0, nullptr, &size)) return false;
  std::vector<BYTE> bytes(size);
  auto* usage = reinterpret_cast<CERT_ENHKEY_USAGE*>(bytes.data());
  if (size == 0 || !::CertGetEnhancedKeyUsage(certificate, 0, usage, &size)) return false;
  if (usage->cUsageIdentifier == 0) {
    return static_cast<HRESULT>(::GetLastError()) == CRYPT_E_NOT_FOUND;
  }
  for (DWORD i = 0; i < usage->cUsageIdentifier; ++i) {
    if (std::strcmp(usage->rgpszUsageIdentifier[i], szOID_PKIX_KP_SERVER_AUTH) == 0) return true;
  }
  return false;
}

// The anchor that the engine chose, as the Root store holds it, may anchor a server's chain: valid
// now, allowed to sign certificates, and meant for server authentication.
int anchorCode(PCCERT_CONTEXT anchor) {
  const int time = timeCodeOf(anchor);
  if (time != X509_V_OK) return time;
  if (!signsCertificates(anchor) || !servesServerAuthentication(anchor)) {
    return X509_V_ERR_INVALID_PURPOSE;
  }
  return X509_V_OK;
}

// Refuses a chain with a certificate of the Disallowed store, where Windows and its
// administrators put what they distrust.
int disallowedCode(const CERT_SIMPLE_CHAIN& chain) {
  const Store disallowed = openSystemStore(L"Disallowed");
  if (!disallowed) return outOfMemory() ? X509_V_ERR_OUT_OF_MEM : X509_V_ERR_UNSPECIFIED;
  for (DWORD i = 0; i < chain.cElement; ++i) {
    const std::optional<bool> held = holds(disallowed.get(), chain.rgpElement[i]->pCertContext);
    if (!held) return outOfMemory() ? X509_V_ERR_OUT_OF_MEM : X509_V_ERR_UNSPECIFIED;
    if (*held) return X509_V_ERR_CERT_REJECTED;
  }
  return X509_V_OK;
}

// OpenSSL's words for the engine's findings, so that a cause reads the same on every system; the
// first row that matches wins. Any other error is distrust all the same.
struct TrustErrorCode {
  DWORD errors;
  int code;
};
constexpr TrustErrorCode kTrustErrorCodes[] = {
    {CERT_TRUST_IS_EXPLICIT_DISTRUST, X509_V_ERR_CERT_REJECTED},
    {CERT_TRUST_IS_UNTRUSTED_ROOT | CERT_TRUST_IS_PARTIAL_CHAIN | CERT_TRUST_IS_CYCLIC,
     X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT_LOCALLY},
    {CERT_TRUST_IS_REVOKED, X509_V_ERR_CERT_REVOKED},
    {CERT_TRUST_IS_NOT_SIGNATURE_VALID, X509_V_ERR_CERT_SIGNATURE_FAILURE},
    {CERT_TRUST_IS_NOT_TIME_VALID, X509_V_ERR_CERT_HAS_EXPIRED},
    {CERT_TRUST_IS_NOT_VALID_FOR_USAGE, X509_V_ERR_INVALID_PURPOSE},
    {CERT_TRUST_INVALID_BASIC_CONSTRAINTS, X509_V_ERR_INVALID_CA},
    {CERT_TRUST_INVALID_NAME_CONSTRAINTS | CERT_TRUST_HAS_NOT_SUPPORTED_NAME_CONSTRAINT |
         CERT_TRUST_HAS_NOT_DEFINED_NAME_CONSTRAINT | CERT_TRUST_HAS_NOT_PERMITTED_NAME_CONSTRAINT |
         CERT_TRUST_HAS_EXCLUDED_NAME_CONSTRAINT,
     X509_V_ERR_PERMITTED_VIOLATION},
};

// The same for the SSL policy's verdict.
struct PolicyErrorCode {
  HRESULT error;
  int code;
};
constexpr PolicyErrorCode kPolicyErrorCodes[] = {
    {TRUST_E_EXPLICIT_DISTRUST, X509_V_ERR_CERT_REJECTED},
    {CERT_E_UNTRUSTEDROOT, X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT_LOCALLY},
    {CERT_E_CHAINING, X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT_LOCALLY},
    {CRYPT_E_REVOKED, X509_V_ERR_CERT_REVOKED},
    {TRUST_E_CERT_SIGNATURE, X509_V_ERR_CERT_SIGNATURE_FAILURE},
    {CERT_E_EXPIRED, X509_V_ERR_CERT_HAS_EXPIRED},
    {CERT_E_WRONG_USAGE, X509_V_ERR_INVALID_PURPOSE},
    {CERT_E_PURPOSE, X509_V_ERR_INVALID_PURPOSE},
    {CERT_E_ROLE, X509_V_ERR_INVALID_CA},
};

// A certificate that is not valid yet has words of its own.
int timeCode(const CERT_SIMPLE_CHAIN& chain) {
  for (DWORD i = 0; i < chain.cElement; ++i) {
    if (timeCodeOf(chain.rgpElement[i]->pCertContext) == X509_V_ERR_CERT_NOT_YET_VALID) {
      return X509_V_ERR_CERT_NOT_YET_VALID;
    }
  }
  return X509_V_ERR_CERT_HAS_EXPIRED;
}

int trustErrorCode(DWORD errors, const CERT_SIMPLE_CHAIN& chain) {
  if (errors == CERT_TRUST_NO_ERROR) return X509_V_OK;
  for (const TrustErrorCode& row : kTrustErrorCodes) {
    if ((errors & row.errors) == 0) continue;
    return row.code == X509_V_ERR_CERT_HAS_EXPIRED ? timeCode(chain) : row.code;
  }
  return X509_V_ERR_CERT_UNTRUSTED;
}

// The SSL policy for a server, its name aside: names are curl's to check, in the same words on
// every system.
int policyCode(PCCERT_CHAIN_CONTEXT chain) {
  SSL_EXTRA_CERT_CHAIN_POLICY_PARA server{};
  server.cbSize = sizeof server;
  server.dwAuthType = AUTHTYPE_SERVER;
  server.fdwChecks = SECURITY_FLAG_IGNORE_CERT_CN_INVALID;
  CERT_CHAIN_POLICY_PARA parameters{};
  parameters.cbSize = sizeof parameters;
  parameters.pvExtraPolicyPara = &server;
  CERT_CHAIN_POLICY_STATUS status{};
  status.cbSize = sizeof status;
  if (::CertVerifyCertificateChainPolicy(CERT_CHAIN_POLICY_SSL, chain, &parameters, &status) ==
      FALSE) {
    return outOfMemory() ? X509_V_ERR_OUT_OF_MEM : X509_V_ERR_UNSPECIFIED;
  }
  if (status.dwError == 0) return X509_V_OK;
  for (const PolicyErrorCode& row : kPolicyErrorCodes) {
    if (static_cast<HRESULT>(status.dwError) == row.error) return row.code;
  }
  return X509_V_ERR_CERT_UNTRUSTED;
}

// Returns OpenSSL's verify code for the chain: refused for a certificate of Disallowed, for any
// error that the engine found, for an anchor that may not vouch for a server, and for the SSL
// policy's verdict. Wine's engine, for one, reads no Disallowed store, honours no usage
// property of a root, and passes a partial chain by the policy.
int chainCode(PCCERT_CHAIN_CONTEXT chain) {
  if (chain->cChain == 0 || chain->rgpChain[0]->cElement == 0) return X509_V_ERR_UNSPECIFIED;
  const CERT_SIMPLE_CHAIN& simple = *chain->rgpChain[0];
  int code = disallowedCode(simple);
  if (code != X509_V_OK) return code;
  code = trustErrorCode(chain->TrustStatus.dwErrorStatus, simple);
  if (code != X509_V_OK) return code;
  code = anchorCode(simple.rgpElement[simple.cElement - 1]->pCertContext);
  if (code != X509_V_OK) return code;
  return policyCode(chain);
}

int verifyCode(X509_STORE_CTX* context) {
  int code = X509_V_OK;
  const Chain chain = buildChain(context, code);
  return chain ? chainCode(chain.get()) : code;
}

// Stands in for OpenSSL's own verification of the server's chain. Nothing thrown may cross into
// OpenSSL: running out of memory is a verdict of its own, kept for the cause.
int verifyServerChain(X509_STORE_CTX* context, void* argument) {
  int code = X509_V_ERR_OUT_OF_MEM;
  try {
    code = verifyCode(context);
  } catch (const std::bad_alloc&) {
    code = X509_V_ERR_OUT_OF_MEM;
  }
  if (code == X509_V_ERR_OUT_OF_MEM) {
    static_cast<SystemVerification*>(argument)->out_of_memory = true;
  }
  X509_STORE_CTX_set_error(context, code);
  return code == X509_V_OK ? 1 : 0;
}

}  // namespace

bool holdsHashedCertificates(const char* /*dir*/) { return false; }

void verifyBySystem(void* tls_context, SystemVerification* verification) {
  SSL_CTX_set_cert_verify_callback(static_cast<SSL_CTX*>(tls_context), &verifyServerChain,
                                   verification);
}

}  // namespace net
