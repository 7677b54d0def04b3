/*
 * Wraps OpenSSL to make random, digest and HMAC strings in hex, to hash and check passwords, and
 * to create a TLS key and certificate on disk. hashPassword and verifyPassword meet in pbkdf2 and
 * in a text format that carries its own iteration count and salt, so a stored entry can be checked
 * with nothing else at hand. The certificate path builds everything in memory first and touches
 * the directory only after signing has succeeded. Failed steps that are checked surface as
 * std::runtime_error.
 */
#include "crypto.hpp"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <cstdio>
#include <fcntl.h>
#include <unistd.h>
#include <memory>
#include <stdexcept>
#include <vector>

namespace devserver {
namespace {

// Applies to new hashes only: verifyPassword takes the count from the stored string, so entries
// made with another value still verify.
constexpr int kIterations = 60000;

// High nibble first, so the byte 0xAF becomes "af"; the result has 2 * n characters.
std::string toHex(const unsigned char *p, std::size_t n)
{
    static const char *d = "0123456789abcdef";
    std::string s;
    s.reserve(n * 2);
    for (std::size_t i = 0; i < n; ++i) {
        s.push_back(d[p[i] >> 4]);
        s.push_back(d[p[i] & 15]);
    }
    return s;
}

// Inverse of toHex. An odd length gives an empty vector, which verifyPassword then refuses by its
// size checks.
std::vector<unsigned char> fromHex(const std::string &h)
{
    std::vector<unsigned char> out;
    if (h.size() % 2) return out;
    for (std::size_t i = 0; i < h.size(); i += 2)
        out.push_back(static_cast<unsigned char>(std::stoi(h.substr(i, 2), nullptr, 16)));
    return out;
}

// The 32 bytes of output are what verifyPassword expects when it checks the stored hash's length.
std::vector<unsigned char> pbkdf2(const std::string &pw, const std::vector<unsigned char> &salt, int iter)
{
    std::vector<unsigned char> out(32);
    if (PKCS5_PBKDF2_HMAC(pw.data(), static_cast<int>(pw.size()), salt.data(), static_cast<int>(salt.size()), iter,
                          EVP_sha256(), static_cast<int>(out.size()), out.data()) != 1)
        throw std::runtime_error("PBKDF2 failed");
    return out;
}

void check(bool ok, const char *what)
{
    if (!ok) throw std::runtime_error(std::string("certificate generation failed: ") + what);
}

// Subject and issuer are the same certificate because it signs itself. The public key must already
// be set, since the "hash" subject key identifier is computed from it.
void addExt(X509 *cert, int nid, const char *value)
{
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    X509V3_set_ctx(&ctx, cert, cert, nullptr, nullptr, 0);
    X509_EXTENSION *ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
    check(ext != nullptr, "extension");
    // X509_add_ext stores a copy (-1 appends it), so the local extension still has to be freed.
    X509_add_ext(cert, ext, -1);
    X509_EXTENSION_free(ext);
}

} // namespace

std::string randomHex(std::size_t bytes)
{
    std::vector<unsigned char> b(bytes);
    if (RAND_bytes(b.data(), static_cast<int>(b.size())) != 1) throw std::runtime_error("RAND_bytes failed");
    return toHex(b.data(), b.size());
}

std::string sha256Hex(const std::string &data)
{
    unsigned char md[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    EVP_Digest(data.data(), data.size(), md, &len, EVP_sha256(), nullptr);
    return toHex(md, len);
}

std::string hmacSha256Hex(const std::string &key, const std::string &data)
{
    unsigned char md[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    HMAC(EVP_sha256(), key.data(), static_cast<int>(key.size()), reinterpret_cast<const unsigned char *>(data.data()),
         data.size(), md, &len);
    return toHex(md, len);
}

std::string hashPassword(const std::string &password)
{
    std::vector<unsigned char> salt(16);
    RAND_bytes(salt.data(), static_cast<int>(salt.size()));
    auto h = pbkdf2(password, salt, kIterations);
    return "pbkdf2_sha256$" + std::to_string(kIterations) + "$" + toHex(salt.data(), salt.size()) + "$" +
           toHex(h.data(), h.size());
}

bool verifyPassword(const std::string &password, const std::string &stored)
{
    // pbkdf2_sha256$iter$salt$hash
    auto p1 = stored.find('$');
    // When a '$' is absent, npos + 1 wraps to 0 and the next search starts over; testing all three
    // positions below covers that case.
    auto p2 = stored.find('$', p1 + 1);
    auto p3 = stored.find('$', p2 + 1);
    if (p1 == std::string::npos || p2 == std::string::npos || p3 == std::string::npos) return false;
    if (stored.substr(0, p1) != "pbkdf2_sha256") return false;
    int iter = 0;
    try {
        iter = std::stoi(stored.substr(p1 + 1, p2 - p1 - 1));
    } catch (...) {
        return false;
    }
    auto salt = fromHex(stored.substr(p2 + 1, p3 - p2 - 1));
    auto want = fromHex(stored.substr(p3 + 1));
    // Fixes want at the 32 bytes pbkdf2 returns, so the comparison below stays inside both
    // buffers.
    if (iter <= 0 || salt.empty() || want.size() != 32) return false;
    auto got = pbkdf2(password, salt, iter);
    // Takes the same time wherever the first difference lies.
    return CRYPTO_memcmp(got.data(), want.data(), want.size()) == 0;
}

CertFiles ensureSelfSignedCertificate(const std::filesystem::path &dir)
{
    CertFiles files{dir / "devserver-cert.pem", dir / "devserver-key.pem"};
    // Both files are needed: with one gone, a new pair is made, because a certificate fits only
    // its own key.
    if (std::filesystem::exists(files.cert) && std::filesystem::exists(files.key)) return files;

    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(EVP_RSA_gen(2048), EVP_PKEY_free);
    check(key != nullptr, "key");
    std::unique_ptr<X509, decltype(&X509_free)> cert(X509_new(), X509_free);
    check(cert != nullptr, "x509");
    // The field counts from zero, so 2 means X.509 v3, the version that allows extensions.
    X509_set_version(cert.get(), 2);
    std::vector<unsigned char> serial(16);
    RAND_bytes(serial.data(), static_cast<int>(serial.size()));
    // With the top bit clear the serial needs no extra leading zero byte in DER and stays within
    // 16 bytes.
    serial[0] &= 0x7f;
    BIGNUM *bn = BN_bin2bn(serial.data(), static_cast<int>(serial.size()), nullptr);
    BN_to_ASN1_INTEGER(bn, X509_get_serialNumber(cert.get()));
    BN_free(bn);
    // Starting an hour back lets a client whose clock is slightly slow accept the certificate; the
    // end lies 825 days ahead, 71,280,000 seconds.
    X509_gmtime_adj(X509_getm_notBefore(cert.get()), -3600);
    X509_gmtime_adj(X509_getm_notAfter(cert.get()), 60L * 60 * 24 * 825);
    X509_set_pubkey(cert.get(), key.get());
    X509_NAME *name = X509_get_subject_name(cert.get());
    X509_NAME_add_entry_by_txt(name, "O", MBSTRING_ASC, reinterpret_cast<const unsigned char *>("Vellora devserver"),
                               -1, -1, 0);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char *>("127.0.0.1"), -1,
                               -1, 0);
    // The name is copied, so this must follow both entries above.
    X509_set_issuer_name(cert.get(), name);
    addExt(cert.get(), NID_basic_constraints, "critical,CA:FALSE");
    addExt(cert.get(), NID_key_usage, "critical,digitalSignature,keyEncipherment");
    addExt(cert.get(), NID_ext_key_usage, "serverAuth");
    addExt(cert.get(), NID_subject_key_identifier, "hash");
    addExt(cert.get(), NID_subject_alt_name, "IP:127.0.0.1,DNS:localhost");
    // Signing comes last because the signature covers every field and extension set before.
    check(X509_sign(cert.get(), key.get(), EVP_sha256()) > 0, "sign");

    std::filesystem::create_directories(dir);
    // The mode goes to open itself, so a newly created key file starts out with 0600 instead of
    // being narrowed later. The stream is closed before the result is checked, so a failed write
    // does not leak it.
    auto write = [](const std::filesystem::path &p, mode_t mode, auto &&fn) {
        int fd = ::open(p.c_str(), O_WRONLY | O_CREAT | O_TRUNC, mode);
        check(fd >= 0, "open file");
        std::FILE *f = ::fdopen(fd, "wb");
        check(f != nullptr, "open file");
        bool ok = fn(f);
        std::fclose(f);
        check(ok, "write file");
    };
    write(files.key, 0600, [&](std::FILE *f) {
        return PEM_write_PrivateKey(f, key.get(), nullptr, nullptr, 0, nullptr, nullptr) == 1;
    });
    write(files.cert, 0644, [&](std::FILE *f) { return PEM_write_X509(f, cert.get()) == 1; });
    return files;
}

} // namespace devserver
