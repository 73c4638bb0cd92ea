#pragma once
#include <string>
#include <string_view>

namespace vexilon {

// Pieces of a camera address such as "http://user:pass@cam:8080/video.cgi". The functions are
// forgiving: users type addresses by hand, so "\" is accepted where "/" belongs and a missing
// piece yields the given default rather than an error.

// The text before the first ":" when at least two characters precede it (so that a drive
// letter is no scheme); else empty.
std::string UrlScheme(std::string_view url);

// The text between "://" and the path; cut at its first ":" when it holds no "@".
std::string UrlAuthority(std::string_view url);

std::string UrlHost(std::string_view url, std::string_view defaultHost = {});
std::string UrlUser(std::string_view url, std::string_view defaultUser = {});
std::string UrlPassword(std::string_view url, std::string_view defaultPassword = {});

// The port after the host; a default of 0 is first replaced by the scheme's well-known port
// (ftp 21, http 80, mailto 25). The default is returned when the port text is unreadable.
int UrlPort(std::string_view url, int defaultPort = 0);

// An https:// address (any letter case).
bool IsHttpsUrl(std::string_view url);
// The port of an http:// or https:// address, 80 or 443 when it names none.
int WebPort(std::string_view url);

// The path from the first "/" or "\" after "://", with "\" turned into "/"; "/" when there is
// none; the whole address when it has no "://".
std::string UrlPath(std::string_view url);

// A numeric IPv4 address such as "10.0.0.1": digits and exactly three dots, more digits than
// dots.
bool IsDottedAddress(std::string_view host);

}  // namespace vexilon
