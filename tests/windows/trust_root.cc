// trust_root [--user] [--store=NAME] [--usages=OID,...] CERT.pem: adds the certificate in CERT.pem
// to a certificate store of the running Windows: the machine's Root store unless told otherwise,
// the current user's with --user, another store (CA, Disallowed) with --store. --usages gives the
// store's certificate the usages of that list as a property of its own (an empty list disables
// every usage, as the certificate manager does). For tests under wine, whose stores live in the
// test's own prefix; never run it on a real machine.
#include <windows.h>
// After windows.h, which it builds on.
#include <wincrypt.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

int fail(const char* step) {
  (void)std::fprintf(stderr, "trust_root: %s failed: error %lu\n", step, ::GetLastError());
  return 1;
}

int usage() {
  (void)std::fprintf(stderr,
                     "usage: trust_root [--user] [--store=NAME] [--usages=OID,...] CERT.pem\n");
  return 2;
}

struct Options {
  DWORD location = CERT_SYSTEM_STORE_LOCAL_MACHINE;
  std::wstring store = L"Root";
  std::optional<std::vector<std::string>> usages;  // the property's list, where one is set
  std::string file;
};

std::vector<std::string> splitAtCommas(std::string_view list) {
  std::vector<std::string> parts;
  while (!list.empty()) {
    const std::size_t comma = list.find(',');
    parts.emplace_back(list.substr(0, comma));
    list = comma == std::string_view::npos ? std::string_view() : list.substr(comma + 1);
  }
  return parts;
}

std::optional<Options> parse(int argc, char** argv) {
  Options options;
  for (int i = 1; i < argc; ++i) {
    const std::string_view word = argv[i];
    if (word == "--user") {
      options.location = CERT_SYSTEM_STORE_CURRENT_USER;
    } else if (word.starts_with("--store=")) {
      const std::string_view name = word.substr(8);
      options.store.assign(name.begin(), name.end());  // store names are ASCII
    } else if (word.starts_with("--usages=")) {
      options.usages = splitAtCommas(word.substr(9));
    } else if (options.file.empty() && !word.starts_with("--")) {
      options.file = word;
    } else {
      return std::nullopt;
    }
  }
  if (options.file.empty()) return std::nullopt;
  return options;
}

std::optional<std::vector<BYTE>> readDer(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  const std::string pem{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
  if (!file && !file.eof()) return std::nullopt;
  DWORD size = 0;
  if (::CryptStringToBinaryA(pem.c_str(), static_cast<DWORD>(pem.size()), CRYPT_STRING_BASE64HEADER,
                             nullptr, &size, nullptr, nullptr) == FALSE) {
    return std::nullopt;
  }
  std::vector<BYTE> der(size);
  if (::CryptStringToBinaryA(pem.c_str(), static_cast<DWORD>(pem.size()), CRYPT_STRING_BASE64HEADER,
                             der.data(), &size, nullptr, nullptr) == FALSE) {
    return std::nullopt;
  }
  der.resize(size);
  return der;
}

// Sets the enhanced key usage property of `certificate` to `usages`.
bool setUsages(PCCERT_CONTEXT certificate, const std::vector<std::string>& usages) {
  std::vector<std::string> copies = usages;
  std::vector<LPSTR> identifiers;
  identifiers.reserve(copies.size());
  for (std::string& usage : copies) identifiers.push_back(usage.data());
  CERT_ENHKEY_USAGE list{static_cast<DWORD>(identifiers.size()), identifiers.data()};
  DWORD size = 0;
  if (::CryptEncodeObject(X509_ASN_ENCODING, X509_ENHANCED_KEY_USAGE, &list, nullptr, &size) ==
      FALSE) {
    return false;
  }
  std::vector<BYTE> encoded(size);
  if (::CryptEncodeObject(X509_ASN_ENCODING, X509_ENHANCED_KEY_USAGE, &list, encoded.data(),
                          &size) == FALSE) {
    return false;
  }
  CRYPT_DATA_BLOB blob{size, encoded.data()};
  return ::CertSetCertificateContextProperty(certificate, CERT_ENHKEY_USAGE_PROP_ID, 0, &blob) !=
         FALSE;
}

}  // namespace

int main(int argc, char** argv) {
  const std::optional<Options> options = parse(argc, argv);
  if (!options) return usage();
  const std::optional<std::vector<BYTE>> der = readDer(options->file);
  if (!der) return fail("reading the certificate");
  const HCERTSTORE store =
      ::CertOpenStore(CERT_STORE_PROV_SYSTEM_W, 0, 0, options->location, options->store.c_str());
  if (store == nullptr) return fail("opening the store");
  PCCERT_CONTEXT added = nullptr;
  const BOOL stored = ::CertAddEncodedCertificateToStore(store, X509_ASN_ENCODING, der->data(),
                                                         static_cast<DWORD>(der->size()),
                                                         CERT_STORE_ADD_REPLACE_EXISTING, &added);
  int status = stored == FALSE ? fail("adding the certificate") : 0;
  if (status == 0 && options->usages && !setUsages(added, *options->usages)) {
    status = fail("setting the usages");
  }
  if (added != nullptr) ::CertFreeCertificateContext(added);
  ::CertCloseStore(store, 0);
  return status;
}
