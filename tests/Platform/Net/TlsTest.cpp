/*
 * Checks how HttpClient treats a TLS server with a self-signed certificate, first unknown and then
 * named in the request's `caFile`. MakeCertificate writes the certificate and key that the server
 * loads, and Fetch turns the client's callback into a blocking call. Both requests go to the same
 * server through the same client, so the CA file is the only thing that differs between them.
 */
#include <gtest/gtest.h>
#include <openssl/pem.h>
#include <openssl/x509v3.h>

#include <future>

#include "Platform/Net/Http.h"
#include "Platform/Net/NetTestSupport.h"

namespace ff::net {
namespace {

using ff::testing::ReadBytes;
using ff::testing::ScratchDir;
using ff::testing::WriteBytes;

// A self-signed certificate for 127.0.0.1 and its key, as PEM files.
bool MakeCertificate(const std::string& certPath, const std::string& keyPath) {
    EVP_PKEY* key = EVP_EC_gen("P-256");
    X509* cert = X509_new();
    if (!key || !cert) return false;
    // The field counts from zero, so 2 means X.509 version 3, the version that allows the
    // extensions added below.
    X509_set_version(cert, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert), 1);
    // Starting a minute in the past keeps the certificate from being "not yet valid" through a
    // small clock difference; it then lasts an hour.
    X509_gmtime_adj(X509_getm_notBefore(cert), -60);
    X509_gmtime_adj(X509_getm_notAfter(cert), 3600);
    X509_set_pubkey(cert, key);
    X509_NAME* name = X509_get_subject_name(cert);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                               reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1, 0);
    // Issuer equal to subject is what marks the certificate as self-signed.
    X509_set_issuer_name(cert, name);
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    X509V3_set_ctx(&ctx, cert, cert, nullptr, nullptr, 0);
    // An address is matched against the IP entries of the subject alternative name, and CA:TRUE
    // lets the certificate serve as its own trust anchor.
    for (auto [nid, value] : {std::pair{NID_subject_alt_name, "IP:127.0.0.1"},
                              std::pair{NID_basic_constraints, "critical,CA:TRUE"}}) {
        X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
        X509_add_ext(cert, ext, -1);
        // X509_add_ext stored a copy, so this one still has to be freed.
        X509_EXTENSION_free(ext);
    }
    // The signature covers all the fields and extensions, so it must come after the last change to
    // them. X509_sign returns the signature's size, or 0 on failure.
    bool ok = X509_sign(cert, key, EVP_sha256()) > 0;
    FILE* certFile = std::fopen(certPath.c_str(), "w");
    FILE* keyFile = std::fopen(keyPath.c_str(), "w");
    // With no cipher given, the key is written unencrypted and can be loaded without a password.
    ok = ok && certFile && keyFile && PEM_write_X509(certFile, cert) &&
         PEM_write_PrivateKey(keyFile, key, nullptr, nullptr, 0, nullptr, nullptr);
    if (certFile) std::fclose(certFile);
    if (keyFile) std::fclose(keyFile);
    X509_free(cert);
    EVP_PKEY_free(key);
    return ok;
}

HttpResponse Fetch(HttpClient& client, HttpRequestDef def) {
    std::promise<HttpResponse> answer;
    TransferCallbacks callbacks;
    callbacks.completed = [&](const HttpResponse& r) { answer.set_value(r); };
    client.Start(std::move(def), std::move(callbacks));
    // Taking the future after Start is fine even if the transfer has already completed, because
    // the promise keeps the value.
    auto future = answer.get_future();
    EXPECT_EQ(future.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    return future.get();
}

// The peer's certificate is checked: an unknown one is refused and nothing is written; the
// same server passes once its certificate is trusted.
TEST(TlsTest, PeersAreVerified) {
    ScratchDir dir;
    ASSERT_TRUE(MakeCertificate(dir / "cert.pem", dir / "key.pem"));
    WriteBytes(dir / "root/a.bin", "secret");
    ff::tools::FaultServerDef def;
    def.root = dir / "root";
    def.tlsCertFile = dir / "cert.pem";
    def.tlsKeyFile = dir / "key.pem";
    ff::tools::FaultServer server;
    ASSERT_TRUE(server.Start(def));
    HttpClient client;

    HttpRequestDef request;
    request.url = server.Url("/files/a.bin");
    request.destinationFile = dir / "out.bin";
    // Fetch takes the request by value, so `request` stays intact for the second call.
    HttpResponse refused = Fetch(client, request);
    EXPECT_EQ(refused.error, TransferError::Tls) << refused.errorMessage;
    EXPECT_FALSE(std::filesystem::exists(dir / "out.bin"));

    request.caFile = dir / "cert.pem";
    HttpResponse trusted = Fetch(client, request);
    EXPECT_TRUE(trusted.Succeeded()) << trusted.errorMessage;
    EXPECT_EQ(ReadBytes(dir / "out.bin"), "secret");
}

}  // namespace
}  // namespace ff::net
