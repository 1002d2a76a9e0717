#pragma once
// TestHttpServer behind TLS, with a certificate authority made at test time:
// an EC key and a self-signed authority certificate, and a server
// certificate for 127.0.0.1 and localhost signed by it. Nothing is read
// from or written to disk; a test that wants the client to trust the
// authority writes authorityPem() wherever it likes.
//
// Test executables that include this link OpenSSL::SSL and OpenSSL::Crypto.
#include <fcntl.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>

#include <csignal>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>

#include "engine/net/test_http_server.h"

namespace test_http {

namespace tls_detail {

struct Free {
  void operator()(EVP_PKEY* p) const { EVP_PKEY_free(p); }
  void operator()(X509* p) const { X509_free(p); }
  void operator()(SSL_CTX* p) const { SSL_CTX_free(p); }
  void operator()(SSL* p) const { SSL_free(p); }
  void operator()(BIO* p) const { BIO_free(p); }
};
using Key = std::unique_ptr<EVP_PKEY, Free>;
using Cert = std::unique_ptr<X509, Free>;

inline void Check(bool ok, const char* what) {
  if (ok) return;
  char why[256] = {};
  ERR_error_string_n(ERR_get_error(), why, sizeof why);
  throw std::runtime_error(std::string("test TLS: ") + what + " failed: " + why);
}

inline Key NewKey() {
  Key key(EVP_EC_gen("P-256"));
  Check(key != nullptr, "EC key generation");
  return key;
}

// A certificate for `key` named `common_name`, signed by `issuer` (itself
// when null) with `issuer_key`; `extensions` are (name, value) pairs in
// openssl.cnf syntax, applied in order.
inline Cert NewCert(EVP_PKEY* key, const std::string& common_name, X509* issuer, EVP_PKEY* issuer_key, long serial,
                    std::initializer_list<std::pair<const char*, std::string>> extensions) {
  Cert cert(X509_new());
  Check(cert != nullptr, "X509_new");
  X509* x = cert.get();
  Check(X509_set_version(x, X509_VERSION_3) == 1, "X509_set_version");
  ASN1_INTEGER_set(X509_get_serialNumber(x), serial);
  X509_gmtime_adj(X509_getm_notBefore(x), -3600);
  X509_gmtime_adj(X509_getm_notAfter(x), 7 * 24 * 3600);
  Check(X509_set_pubkey(x, key) == 1, "X509_set_pubkey");
  X509_NAME* name = X509_get_subject_name(x);
  X509_NAME_add_entry_by_txt(name, "O", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("Tombeck tests"), -1, -1,
                             0);
  X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(common_name.c_str()), -1,
                             -1, 0);
  Check(X509_set_issuer_name(x, issuer ? X509_get_subject_name(issuer) : name) == 1, "X509_set_issuer_name");
  X509V3_CTX ctx;
  X509V3_set_ctx_nodb(&ctx);
  X509V3_set_ctx(&ctx, issuer ? issuer : x, x, nullptr, nullptr, 0);
  for (const auto& [ext_name, value] : extensions) {
    X509_EXTENSION* ext = X509V3_EXT_nconf(nullptr, &ctx, ext_name, value.c_str());
    Check(ext != nullptr, ext_name);
    const int added = X509_add_ext(x, ext, -1);
    X509_EXTENSION_free(ext);
    Check(added == 1, "X509_add_ext");
  }
  Check(X509_sign(x, issuer_key, EVP_sha256()) > 0, "X509_sign");
  return cert;
}

inline std::string Pem(X509* cert) {
  std::unique_ptr<BIO, Free> bio(BIO_new(BIO_s_mem()));
  Check(bio && PEM_write_bio_X509(bio.get(), cert) == 1, "PEM_write_bio_X509");
  char* data = nullptr;
  const long size = BIO_get_mem_data(bio.get(), &data);
  return std::string(data, static_cast<std::size_t>(size));
}

// The server's TLS context, made before the server starts accepting.
class Context {
 protected:
  explicit Context(const std::string& names) {
    // SSL_write on a socket the client has closed raises SIGPIPE; the endless
    // routes rely on seeing that as a failed write instead.
    std::signal(SIGPIPE, SIG_IGN);
    authority_key_ = NewKey();
    authority_ = NewCert(authority_key_.get(), "Tombeck Test Authority", nullptr, authority_key_.get(), 1,
                         {{"basicConstraints", "critical,CA:TRUE"},
                          {"keyUsage", "critical,keyCertSign,cRLSign"},
                          {"subjectKeyIdentifier", "hash"},
                          {"authorityKeyIdentifier", "keyid:always"}});
    server_key_ = NewKey();
    server_cert_ = NewCert(server_key_.get(), "127.0.0.1", authority_.get(), authority_key_.get(), 2,
                           {{"basicConstraints", "critical,CA:FALSE"},
                            {"keyUsage", "critical,digitalSignature"},
                            {"extendedKeyUsage", "serverAuth"},
                            {"subjectAltName", names},
                            {"subjectKeyIdentifier", "hash"},
                            {"authorityKeyIdentifier", "keyid:always"}});
    context_.reset(SSL_CTX_new(TLS_server_method()));
    Check(context_ != nullptr, "SSL_CTX_new");
    Check(SSL_CTX_use_certificate(context_.get(), server_cert_.get()) == 1, "SSL_CTX_use_certificate");
    Check(SSL_CTX_use_PrivateKey(context_.get(), server_key_.get()) == 1, "SSL_CTX_use_PrivateKey");
  }

  Key authority_key_, server_key_;
  Cert authority_, server_cert_;
  std::unique_ptr<SSL_CTX, Free> context_;
};

// A TLS session on an accepted socket; the handshake runs inside the first reads.
class TlsStream : public Stream {
 public:
  TlsStream(SSL_CTX* context, int fd) : ssl_(SSL_new(context)) {
    Check(ssl_ != nullptr, "SSL_new");
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    SSL_set_fd(ssl_.get(), fd);
    SSL_set_accept_state(ssl_.get());
  }
  ~TlsStream() override {
    if (usable_) SSL_shutdown(ssl_.get());
  }
  long TryRead(char* data, std::size_t size, short& wait) override {
    return Result(SSL_read(ssl_.get(), data, static_cast<int>(size)), wait);
  }
  long TryWrite(const char* data, std::size_t size, short& wait) override {
    return Result(SSL_write(ssl_.get(), data, static_cast<int>(size)), wait);
  }

 private:
  long Result(int n, short& wait) {
    if (n > 0) return n;
    switch (SSL_get_error(ssl_.get(), n)) {
      case SSL_ERROR_WANT_READ:
        wait = POLLIN;
        return 0;
      case SSL_ERROR_WANT_WRITE:
        wait = POLLOUT;
        return 0;
      default:
        usable_ = false;  // a refused handshake or a gone client: no goodbye to send
        ERR_clear_error();
        return -1;
    }
  }
  std::unique_ptr<SSL, Free> ssl_;
  bool usable_ = true;
};

}  // namespace tls_detail

// Routes as on TestHttpServer; Base() and Url() are https addresses.
// `names` is the server certificate's subjectAltName.
class TestTlsServer : private tls_detail::Context, public TestHttpServer {
 public:
  explicit TestTlsServer(const std::string& names = "IP:127.0.0.1,DNS:localhost")
      : Context(names),
        TestHttpServer([ctx = context_.get()](int fd) { return std::make_unique<tls_detail::TlsStream>(ctx, fd); },
                       "https") {}

  // The authority that signed the server's certificate, as PEM.
  std::string authorityPem() const { return tls_detail::Pem(authority_.get()); }
};

}  // namespace test_http
