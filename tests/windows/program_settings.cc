// Prints what Windows reads from a program file, through its own interfaces: the settings of the
// activation context made from the program's manifest (resource 1), and its version information.
//   program_settings PROGRAM.exe
// One "name: value" line each; a setting the manifest leaves out is "(none)". Fails with status 1
// when the manifest does not make an activation context: Windows would refuse to start the
// program.
#include <windows.h>

#include <cstddef>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Converts exactly `length` UTF-16 units, so the caller leaves the terminator out of the count and
// the result holds none.
std::string utf8Of(const wchar_t* text, std::size_t length) {
  // WideCharToMultiByte treats a length of 0 as an error, so empty text is answered before the
  // call.
  if (length == 0) return {};
  // With no output buffer the call only returns the bytes needed, which can exceed the units
  // given: one U+00A9 becomes two bytes. The second call then fills a string of that size.
  const int size = ::WideCharToMultiByte(CP_UTF8, 0, text, static_cast<int>(length), nullptr, 0,
                                         nullptr, nullptr);
  std::string out(static_cast<std::size_t>(size), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, text, static_cast<int>(length), out.data(), size, nullptr,
                        nullptr);
  return out;
}

void printLine(const std::string& name, const std::string& value) {
  std::printf("%s: %s\n", name.c_str(), value.c_str());
}

std::string guidText(const GUID& id) {
  // Braces, 32 hex digits and 4 hyphens make 38 characters, 39 with the terminator.
  char text[40];
  std::snprintf(text, sizeof text, "{%08lx-%04x-%04x-%02x%02x-%02x%02x%02x%02x%02x%02x}",
                static_cast<unsigned long>(id.Data1), id.Data2, id.Data3, id.Data4[0], id.Data4[1],
                id.Data4[2], id.Data4[3], id.Data4[4], id.Data4[5], id.Data4[6], id.Data4[7]);
  return text;
}

// A windowsSettings value of the manifest, or "(none)".
std::string setting(HANDLE context, const wchar_t* name_space, const wchar_t* name) {
  wchar_t value[256];
  SIZE_T written = 0;
  // The 256 counts wide characters, not bytes. Ruling out `written == 0` here keeps `written - 1`
  // below from wrapping round to a huge length.
  if (::QueryActCtxSettingsW(0, context, name_space, name, value, 256, &written) == FALSE ||
      written == 0) {
    return "(none)";
  }
  return utf8Of(value, written - 1);  // written counts the terminator
}

void printRunLevel(HANDLE context) {
  // The query passes the context by handle with flags 0, so the context need not be activated
  // first.
  ACTIVATION_CONTEXT_RUN_LEVEL_INFORMATION level{};
  SIZE_T written = 0;
  if (::QueryActCtxW(0, context, nullptr, RunlevelInformationInActivationContext, &level,
                     sizeof level, &written) == FALSE) {
    printLine("requestedExecutionLevel", "(none)");
    return;
  }
  // The order follows the values of ACTCTX_REQUESTED_RUN_LEVEL, from 0 for unspecified to 3 for
  // requireAdministrator; the number read is the index.
  const char* names[] = {"unspecified", "asInvoker", "highestAvailable", "requireAdministrator"};
  const auto index = static_cast<std::size_t>(level.RunLevel);
  printLine("requestedExecutionLevel", index < 4 ? names[index] : "?");
  printLine("uiAccess", level.UiAccess != 0 ? "true" : "false");
}

// The supportedOS entries. Newer systems append a 64-bit MaxVersionTested to each element (and
// so align the elements to 8 bytes), older headers do not know it: the layout is told by the size.
void printSupportedOs(HANDLE context) {
  // The first query has no buffer and serves only to put the required size in `needed`, which
  // stays 0 if there is nothing to report.
  SIZE_T needed = 0;
  ::QueryActCtxW(0, context, nullptr, CompatibilityInformationInActivationContext, nullptr, 0,
                 &needed);
  std::vector<unsigned char> buffer(needed + 8);
  if (needed < sizeof(DWORD) ||
      ::QueryActCtxW(0, context, nullptr, CompatibilityInformationInActivationContext,
                     buffer.data(), buffer.size(), &needed) == FALSE) {
    printLine("supportedOS", "(none)");
    return;
  }
  DWORD count = 0;
  std::memcpy(&count, buffer.data(), sizeof count);
  // Older layout: a 4-byte count, then elements of 20 bytes, a 16-byte GUID and a 4-byte type. Two
  // elements take 4 + 2 * 20 = 44 bytes.
  std::size_t offset = 4;
  std::size_t stride = sizeof(GUID) + 4;
  // Newer layout: the count is padded to 8 bytes and each element takes 32, so two elements make 8
  // + 2 * 32 = 72 bytes. The two formulas give different sizes for every count, so the size
  // settles which one applies.
  if (count > 0 && needed == 8 + count * 32) {
    offset = 8;
    stride = 32;
  }
  for (DWORD i = 0; i < count; ++i) {
    GUID id;
    int type = 0;
    // Copying the fields out of the byte buffer avoids relying on its alignment or on the element
    // type of the installed headers.
    std::memcpy(&id, buffer.data() + offset + i * stride, sizeof id);
    std::memcpy(&type, buffer.data() + offset + i * stride + sizeof id, sizeof type);
    if (type == ACTCTX_COMPATIBILITY_ELEMENT_TYPE_OS) printLine("supportedOS", guidText(id));
  }
}

void printManifestSettings(HANDLE context) {
  printRunLevel(context);
  printSupportedOs(context);
  // A setting is found only under the namespace that defines it, so each name below is paired with
  // its own year's schema.
  const wchar_t* k2016 = L"http://schemas.microsoft.com/SMI/2016/WindowsSettings";
  const wchar_t* k2019 = L"http://schemas.microsoft.com/SMI/2019/WindowsSettings";
  const wchar_t* k2020 = L"http://schemas.microsoft.com/SMI/2020/WindowsSettings";
  printLine("longPathAware", setting(context, k2016, L"longPathAware"));
  printLine("activeCodePage", setting(context, k2019, L"activeCodePage"));
  printLine("heapType", setting(context, k2020, L"heapType"));
}

// "a.b.c.d" from the two halves of a fixed version.
std::string versionText(DWORD high, DWORD low) {
  char text[64];
  std::snprintf(text, sizeof text, "%u.%u.%u.%u", unsigned{HIWORD(high)}, unsigned{LOWORD(high)},
                unsigned{HIWORD(low)}, unsigned{LOWORD(low)});
  return text;
}

// Returns false only when the version block can't be read; a single missing string is printed as
// "(none)" and doesn't count as failure.
bool printVersionInformation(const std::wstring& program) {
  DWORD ignored = 0;
  const DWORD size = ::GetFileVersionInfoSizeW(program.c_str(), &ignored);
  std::vector<unsigned char> block(size);
  if (size == 0 || ::GetFileVersionInfoW(program.c_str(), 0, size, block.data()) == FALSE) {
    std::printf("no version information: error %lu\n", ::GetLastError());
    return false;
  }
  // VerQueryValueW points `value` into `block` rather than copying, so nothing read through it may
  // outlive `block`.
  void* value = nullptr;
  UINT length = 0;
  if (::VerQueryValueW(block.data(), L"\\", &value, &length) != FALSE &&
      length >= sizeof(VS_FIXEDFILEINFO)) {
    const auto* fixed = static_cast<const VS_FIXEDFILEINFO*>(value);
    printLine("FILEVERSION", versionText(fixed->dwFileVersionMS, fixed->dwFileVersionLS));
    printLine("PRODUCTVERSION", versionText(fixed->dwProductVersionMS, fixed->dwProductVersionLS));
    char text[32];
    std::snprintf(text, sizeof text, "0x%lx", static_cast<unsigned long>(fixed->dwFileOS));
    printLine("FILEOS", text);
    std::snprintf(text, sizeof text, "0x%lx", static_cast<unsigned long>(fixed->dwFileType));
    printLine("FILETYPE", text);
  }
  if (::VerQueryValueW(block.data(), L"\\VarFileInfo\\Translation", &value, &length) != FALSE) {
    const auto* pairs = static_cast<const WORD*>(value);
    // Here `length` is in bytes, and each translation is a pair of WORDs, language then code page.
    // A length of 8 is 4 WORDs, so `i` takes 0 and 2; the `i + 1` test drops an unpaired last
    // WORD.
    for (UINT i = 0; i + 1 < length / sizeof(WORD); i += 2) {
      char text[32];
      std::snprintf(text, sizeof text, "0x%x, %u", pairs[i], pairs[i + 1]);
      printLine("Translation", text);
    }
  }
  for (const wchar_t* name :
       {L"CompanyName", L"FileDescription", L"FileVersion", L"InternalName", L"LegalCopyright",
        L"OriginalFilename", L"ProductName", L"ProductVersion"}) {
    // Strings are looked up only in the table for language 0x0409 and code page 0x04b0, whatever
    // the Translation entries list. Those entries print the code page in decimal, so this pair
    // appears there as "0x409, 1200".
    const std::wstring path = std::wstring(L"\\StringFileInfo\\040904b0\\") + name;
    std::string text = "(none)";
    // For strings `length` counts characters, not bytes; the test for 0 protects the subtraction
    // below.
    if (::VerQueryValueW(block.data(), path.c_str(), &value, &length) != FALSE && length > 0) {
      text = utf8Of(static_cast<const wchar_t*>(value), length - 1);  // length counts the NUL
    }
    printLine(utf8Of(name, std::wcslen(name)), text);
  }
  return true;
}

}  // namespace

// Ends with 2 for wrong usage, 1 when the activation context or the version information can't be
// had, and 0 otherwise.
int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: program_settings PROGRAM.exe\n");
    return 2;
  }
  std::wstring program;
  for (const char* c = argv[1]; *c != '\0'; ++c) {
    // Going through unsigned char keeps a byte above 0x7F from being sign-extended into an
    // unrelated wide character.
    program.push_back(*c == '/' ? L'\\' : static_cast<wchar_t>(static_cast<unsigned char>(*c)));
  }
  ACTCTXW request{};
  request.cbSize = sizeof request;
  // lpResourceName is taken into account only when this flag is set.
  request.dwFlags = ACTCTX_FLAG_RESOURCE_NAME_VALID;
  // Points into `program`, which must therefore stay unchanged until CreateActCtxW has returned.
  request.lpSource = program.c_str();
  request.lpResourceName = MAKEINTRESOURCEW(1);
  const HANDLE context = ::CreateActCtxW(&request);
  // Failure is reported as INVALID_HANDLE_VALUE, so a test for null would miss it.
  if (context == INVALID_HANDLE_VALUE) {
    std::printf("CreateActCtxW failed: error %lu\n", ::GetLastError());
    return 1;
  }
  printManifestSettings(context);
  ::ReleaseActCtx(context);
  return printVersionInformation(program) ? 0 : 1;
}
