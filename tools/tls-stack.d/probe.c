/* Linked statically against the Windows libcurl and run under wine: prints curl_version() and
   fails unless TLS is OpenSSL 3 and zlib and nghttp2 are in. */
#include <curl/curl.h>
#include <stdio.h>
#include <string.h>

int main(void) {
  const curl_version_info_data *info = curl_version_info(CURLVERSION_NOW);
  printf("%s\n", curl_version());
  if (!info->ssl_version || strncmp(info->ssl_version, "OpenSSL/3.", 10) != 0 || !info->libz_version ||
      !info->nghttp2_version || !(info->features & CURL_VERSION_HTTP2)) {
    fprintf(stderr, "probe: not the expected TLS, zlib and HTTP/2\n");
    return 1;
  }
  return 0;
}
