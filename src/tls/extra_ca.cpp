#include "tls/extra_ca.hpp"

#include <openssl/ssl.h>
#include <openssl/x509_vfy.h>

namespace {

CURLcode add_extra_ca(CURL*, void* ssl_ctx, void* path) {
  X509_STORE* store = SSL_CTX_get_cert_store(static_cast<SSL_CTX*>(ssl_ctx));
  if (!store || X509_STORE_load_file(store, static_cast<const char*>(path)) != 1) {
    return CURLE_SSL_CACERT_BADFILE;
  }
  return CURLE_OK;
}

}  // namespace

CURLcode trust_extra_ca(CURL* handle, const std::string& ca_file) {
  if (const CURLcode set = curl_easy_setopt(handle, CURLOPT_SSL_CTX_FUNCTION, add_extra_ca);
      set != CURLE_OK) {
    return set;
  }
  return curl_easy_setopt(handle, CURLOPT_SSL_CTX_DATA, ca_file.c_str());
}
