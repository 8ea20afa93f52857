// Trust in one more CA for libcurl transfers (the setting EXTRA_CA_FILE, for
// test servers), added to the system's store, never instead of it.
#pragma once

#include <curl/curl.h>

#include <string>

// Has the transfer trust the certificates of `ca_file` too; `ca_file` must
// outlive the transfer. Answers libcurl's code for setting it up: a TLS
// library that cannot take it answers an error, and the caller must not go on
// without the CA. A file that cannot be read fails the transfer with
// CURLE_SSL_CACERT_BADFILE.
CURLcode trust_extra_ca(CURL* handle, const std::string& ca_file);
