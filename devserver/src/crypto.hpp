// Password hashing, session tokens and the self-signed certificate of the HTTPS mode.
#pragma once

#include <filesystem>
#include <string>

namespace devserver {

std::string randomHex(std::size_t bytes);
std::string sha256Hex(const std::string &data);
std::string hmacSha256Hex(const std::string &key, const std::string &data);

// "pbkdf2_sha256$<iterations>$<salt hex>$<hash hex>"
std::string hashPassword(const std::string &password);
bool verifyPassword(const std::string &password, const std::string &stored);

struct CertFiles {
    std::filesystem::path cert;
    std::filesystem::path key;
};

// Creates DIR/devserver-cert.pem and DIR/devserver-key.pem (RSA 2048, SHA-256, CN 127.0.0.1,
// SAN IP 127.0.0.1, DNS localhost) unless both already exist.
CertFiles ensureSelfSignedCertificate(const std::filesystem::path &dir);

} // namespace devserver
