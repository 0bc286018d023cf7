#include "plant/SystemAuthorities.h"

#include <windows.h>
// after windows.h, which it needs
#include <wincrypt.h>

#include <fstream>
#include <system_error>

namespace kelvara {
namespace {

std::string lastErrorText() {
    return std::system_category().message(static_cast<int>(::GetLastError()));
}

// Every certificate of the store, each as a PEM block.
bool pemOfStore(HCERTSTORE store, std::string& pem, std::string& error) {
    const DWORD flags = CRYPT_STRING_BASE64HEADER;
    const CERT_CONTEXT* certificate = nullptr;
    while ((certificate = ::CertEnumCertificatesInStore(store, certificate))) {
        // Asked first for the block's size, then for the block (with a terminating zero).
        DWORD size = 0;
        std::string block;
        bool encoded = ::CryptBinaryToStringA(certificate->pbCertEncoded,
                                              certificate->cbCertEncoded, flags, nullptr, &size);
        if (encoded) {
            block.resize(size);
            encoded = ::CryptBinaryToStringA(certificate->pbCertEncoded, certificate->cbCertEncoded,
                                             flags, block.data(), &size);
        }
        if (!encoded) {
            error = lastErrorText();
            ::CertFreeCertificateContext(certificate);
            return false;
        }
        block.resize(size);
        pem += block;
    }
    return true;
}

} // namespace

// The trusted roots of the user and of the machine, written afresh each time publishing
// starts, so that a change of the store counts. Another instance of the program may read the file
// at the same time: it is written under a name of this process and then moved into place.
bool systemAuthoritiesFile(const std::filesystem::path& folder, std::string& file,
                           std::string& error) {
    HCERTSTORE store = ::CertOpenSystemStoreW(0, L"ROOT");
    if (!store) {
        error = "the system's certificate store cannot be opened (" + lastErrorText() + ")";
        return false;
    }
    std::string pem;
    const bool read = pemOfStore(store, pem, error);
    ::CertCloseStore(store, 0);
    if (!read) {
        error = "the system's certificate authorities cannot be read (" + error + ")";
        return false;
    }
    if (pem.empty()) {
        error = "the system's certificate store holds no trusted certificate authority";
        return false;
    }
    const std::filesystem::path target = folder / "system-authorities.pem";
    std::filesystem::path written = target;
    written += "." + std::to_string(::GetCurrentProcessId());
    std::error_code cause;
    std::filesystem::create_directories(folder, cause); // if it fails, so does the write
    std::ofstream out(written, std::ios::binary | std::ios::trunc);
    out << pem;
    out.close();
    if (out)
        std::filesystem::rename(written, target, cause);
    if (!out || cause) {
        std::error_code ignored;
        std::filesystem::remove(written, ignored);
        error = "the system's certificate authorities cannot be written to " + target.u8string();
        return false;
    }
    file = target.u8string();
    return true;
}

std::string systemAuthoritiesFolder() {
    return {};
}

std::string fileNameForTheLibrary(const std::string& name) {
    const std::filesystem::path path = std::filesystem::u8path(name);
    bool ascii = true;
    for (unsigned char c : name)
        ascii = ascii && c < 0x80;
    if (ascii)
        return name;
    const DWORD size = ::GetShortPathNameW(path.c_str(), nullptr, 0);
    std::wstring shortName(size, L'\0');
    if (size == 0 || ::GetShortPathNameW(path.c_str(), shortName.data(), size) + 1 != size)
        return name;
    shortName.resize(size - 1);
    return std::filesystem::path(shortName).u8string();
}

} // namespace kelvara
