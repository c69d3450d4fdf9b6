/*
 * Decides which addresses may be called and fills in the requests for them. Refusal() gives its
 * reason as text, with empty meaning allowed, and relies on HostOf() and IsLoopbackHost() to judge
 * plain http. Request() does not check the address, so Refusal() has to be asked first.
 */
#include "CrossPromotion/Transport.h"

#include <algorithm>
#include <cctype>

namespace Orvane::CrossPromotion {

namespace {

std::string Lower(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

bool StartsWith(std::string_view text, std::string_view prefix) {
    return text.substr(0, prefix.size()) == prefix;
}

}  // namespace

std::string HostOf(std::string_view url) {
    size_t scheme = url.find("://");
    if (scheme == std::string_view::npos) return "";
    std::string_view rest = url.substr(scheme + 3);
    // Cut before looking for '@', so that one in the path or query cannot be taken for the end of
    // the user info.
    rest = rest.substr(0, rest.find_first_of("/?#"));
    if (size_t at = rest.rfind('@'); at != std::string_view::npos) rest = rest.substr(at + 1);
    // An IPv6 host has colons of its own, so it is cut at the bracket, not at the port:
    // "[::1]:8080" gives "[::1]".
    if (StartsWith(rest, "[")) {
        size_t close = rest.find(']');
        return close == std::string_view::npos ? "" : Lower(rest.substr(0, close + 1));
    }
    return Lower(rest.substr(0, rest.find(':')));
}

bool IsLoopbackHost(std::string_view host) {
    if (host == "localhost" || host == "[::1]") return true;
    // The prefix alone would also accept a domain name that starts with "127."; requiring digits
    // and three dots rules out names with letters.
    if (!StartsWith(host, "127.")) return false;
    int dots = 0;
    for (char c : host) {
        if (c == '.')
            ++dots;
        else if (!std::isdigit(static_cast<unsigned char>(c)))
            return false;
    }
    return dots == 3;
}

std::string TransportPolicy::Refusal(std::string_view url) const {
    std::string lower = Lower(url.substr(0, 8));
    if (HostOf(url).empty()) return "it is not an absolute address";
    if (StartsWith(lower, "https://")) return "";
    if (!StartsWith(lower, "http://")) return "only https addresses are used";
    if (!allowPlainHttpForLocalTesting)
        return "plain http is refused; use https (local testing may allow http to loopback)";
    if (!IsLoopbackHost(HostOf(url))) return "plain http is allowed for loopback addresses only";
    return "";
}

ff::net::HttpRequestDef TransportPolicy::Request(std::string url, int maxRedirects) const {
    ff::net::HttpRequestDef def;
    def.url = std::move(url);
    def.caFile = caFile;
    def.maxRedirects = maxRedirects;
    def.headersTimeout = 30.0f;
    def.stallTimeout = 30.0f;
    // Queue answers and tracking replies are a few kilobytes; a server that streams without end
    // is cut off here instead of filling memory.
    def.maxBodyBytes = kMaxAnswerBytes;
    return def;
}

}  // namespace Orvane::CrossPromotion
