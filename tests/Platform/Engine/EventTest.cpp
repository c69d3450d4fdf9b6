// Listener lists changed by their own listeners while they are being called.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Platform/Engine/Event.h"

namespace ff {
namespace {

TEST(EventTest, ListenersThatChangeTheListWhileCalledSeeTheChangeFromTheNextInvoke) {
    struct Case {
        const char* name;
        int before;  // listeners subscribed ahead of the one that changes the list
        int after;   // and behind it
    };
    for (const Case& c :
         {Case{"alone", 0, 0}, Case{"first", 0, 2}, Case{"middle", 1, 1}, Case{"last", 2, 0}}) {
        SCOPED_TRACE(c.name);
        Event<> event;
        std::vector<std::string> calls;
        std::vector<Connection> kept;
        for (int i = 0; i < c.before; ++i)
            kept.push_back(event.Subscribe([&, i] { calls.push_back("b" + std::to_string(i)); }));
        // Swaps itself for a fresh subscription each time it is called, as a handler that is
        // subscribed once per show does.
        Connection swapping;
        int generation = 0;
        std::function<void()> subscribe = [&] {
            int mine = generation++;
            swapping = event.Subscribe([&, mine] {
                calls.push_back("s" + std::to_string(mine));
                subscribe();
            });
        };
        subscribe();
        for (int i = 0; i < c.after; ++i)
            kept.push_back(event.Subscribe([&, i] { calls.push_back("a" + std::to_string(i)); }));

        event.Invoke();
        event.Invoke();
        // Each call exactly once per Invoke; the fresh subscription joins the end of the list.
        std::vector<std::string> expected;
        auto others = [&](char kind, int n) {
            for (int i = 0; i < n; ++i) expected.push_back(kind + std::to_string(i));
        };
        others('b', c.before);
        expected.push_back("s0");
        others('a', c.after);
        others('b', c.before);
        others('a', c.after);
        expected.push_back("s1");
        EXPECT_EQ(calls, expected);
        EXPECT_EQ(event.ListenerCount(), static_cast<size_t>(c.before + c.after + 1));
    }
}

}  // namespace
}  // namespace ff
