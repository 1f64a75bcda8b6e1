// TLS peers are verified: a server whose certificate no trusted authority signed is refused.
#include <gtest/gtest.h>

#include <httplib.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <thread>

#include "platform/net/WebRequest.hpp"

using namespace std::chrono_literals;

namespace {

// A self-signed certificate for 127.0.0.1, written as PEM files.
void writeSelfSignedCertificate(const std::filesystem::path& certFile, const std::filesystem::path& keyFile) {
  // The ASSERTs in here return from this function only; the calling test would go on to its own
  // is_valid() check.
  EVP_PKEY* key = EVP_RSA_gen(2048);
  ASSERT_NE(key, nullptr);
  X509* cert = X509_new();
  ASN1_INTEGER_set(X509_get_serialNumber(cert), 1);
  // Valid from now for 3600 seconds. The certificate is in date, so an expired one cannot be the
  // cause of the refusal.
  X509_gmtime_adj(X509_getm_notBefore(cert), 0);
  X509_gmtime_adj(X509_getm_notAfter(cert), 3600);
  X509_set_pubkey(cert, key);
  // Points into `cert`, which keeps ownership, so it is not freed here.
  X509_NAME* name = X509_get_subject_name(cert);
  X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("127.0.0.1"),
                             -1, -1, 0);
  // Issuer and subject are the same name, and the key signs its own certificate: that makes it
  // self-signed.
  X509_set_issuer_name(cert, name);
  // Has to follow all the setters, since the signature covers the fields. The result is the
  // signature's size, or 0 on failure.
  ASSERT_GT(X509_sign(cert, key, EVP_sha256()), 0);
  FILE* c = std::fopen(certFile.c_str(), "w");
  FILE* k = std::fopen(keyFile.c_str(), "w");
  ASSERT_TRUE(c && k);
  PEM_write_X509(c, cert);
  PEM_write_PrivateKey(k, key, nullptr, nullptr, 0, nullptr, nullptr);
  std::fclose(c);
  std::fclose(k);
  // The certificate holds its own reference to the key, so both are freed.
  X509_free(cert);
  EVP_PKEY_free(key);
}

TEST(WebRequestTls, UntrustedCertificateIsRefused) {
  // The process id keeps test runs going on at the same time out of each other's files.
  const auto dir = std::filesystem::temp_directory_path() / ("pg_tls_test_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  writeSelfSignedCertificate(dir / "cert.pem", dir / "key.pem");
  httplib::SSLServer server((dir / "cert.pem").c_str(), (dir / "key.pem").c_str());
  ASSERT_TRUE(server.is_valid());
  server.Get("/doc", [](const httplib::Request&, httplib::Response& res) {
    res.set_content("secret", "text/plain");
  });
  const int port = server.bind_to_any_port("127.0.0.1");
  std::thread thread([&] { server.listen_after_bind(); });
  while (!server.is_running()) std::this_thread::sleep_for(1ms);

  platform::net::WebClient client;
  const auto request = client.get("https://127.0.0.1:" + std::to_string(port) + "/doc");
  const auto deadline = std::chrono::steady_clock::now() + 20s;
  while (!request.done() && std::chrono::steady_clock::now() < deadline) {
    // Finished requests are handed over on this thread, so waiting without this call would run to
    // the deadline.
    client.deliverFinished();
    std::this_thread::sleep_for(5ms);
  }
  // Cleans up ahead of the ASSERT below: returning early with the thread still joinable would end
  // the whole program.
  server.stop();
  thread.join();
  std::filesystem::remove_all(dir);

  ASSERT_TRUE(request.done());
  EXPECT_TRUE(request.failed());
  // The text tells a refused certificate from other failures, such as no connection.
  EXPECT_NE(request.error().find("certificate"), std::string::npos) << request.error();
  EXPECT_EQ(request.text(), "");
}

}  // namespace
