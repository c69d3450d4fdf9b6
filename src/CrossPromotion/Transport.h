#pragma once
// Which addresses the house-ad service may talk to, and requests that follow its rules:
// https with verified certificates (through the configured CA file when one is set), plain
// http only when local testing allows it and only to a loopback host.

#include <cstdint>
#include <string>
#include <string_view>

#include "CrossPromotion/CrossPromoTypes.h"
#include "Platform/Net/Http.h"

namespace Orvane::CrossPromotion {

// The largest server answer read into memory (queue answers, tracking replies).
inline constexpr int64_t kMaxAnswerBytes = 1 << 20;

struct TransportPolicy {
    bool allowPlainHttpForLocalTesting = false;
    std::string caFile;

    [[nodiscard]] static TransportPolicy From(const CrossPromoConfigNode& node) {
        return {node.allowPlainHttpForLocalTesting, node.caFile};
    }
    [[nodiscard]] static TransportPolicy Current() { return From(CrossPromoConfigNode::Current()); }

    // Empty when the address may be used; otherwise why not.
    [[nodiscard]] std::string Refusal(std::string_view url) const;
    [[nodiscard]] bool Allows(std::string_view url) const { return Refusal(url).empty(); }

    // A memory request to `url` with the trusted certificates and redirects as given, its
    // answer capped at kMaxAnswerBytes.
    [[nodiscard]] ff::net::HttpRequestDef Request(std::string url, int maxRedirects = 5) const;
};

// The host of an absolute address ("127.0.0.1", "[::1]", "play.example"); empty when none.
[[nodiscard]] std::string HostOf(std::string_view url);
[[nodiscard]] bool IsLoopbackHost(std::string_view host);

}  // namespace Orvane::CrossPromotion
