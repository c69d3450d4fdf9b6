// The slabs behind objects, components and routine frames: blocks stay apart and in place,
// a teardown gives every block back, a reused slot does not bring an old handle back, and
// under the address sanitizer a freed object cannot be read.

#include <algorithm>
#include <cstring>

#include "EngineFixture.h"
#include "Platform/Engine/ObjectPool.h"

#if defined(__SANITIZE_ADDRESS__)
#define FF_TEST_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define FF_TEST_ASAN 1
#endif
#endif

namespace ff::testing {
namespace {

using internal::ObjectPool;

// Blocks of several sizes, enough of each for several slabs: none overlaps another, each keeps
// what was written to it while the others come and go, all of them go back, and their slabs
// serve the next round, of other sizes too.
TEST(ObjectPoolTest, BlocksOverManySlabsStayApartAndAllGoBack) {
    const size_t liveBefore = ObjectPool::LiveBlocks();
    const size_t slabsBefore = ObjectPool::SlabCount() - ObjectPool::EmptySlabCount();
    struct Block {
        unsigned char* at;
        size_t size;
    };
    std::vector<Block> blocks;
    for (size_t size : {8u, 56u, 300u, 1024u})
        for (size_t i = 0; i < 8 * ObjectPool::kSlabBytes / size; ++i) {
            auto* at = static_cast<unsigned char*>(ObjectPool::Allocate(size));
            std::memset(at, static_cast<int>(blocks.size() & 0xff), size);
            blocks.push_back({at, size});
        }
    EXPECT_GE(ObjectPool::SlabCount() - ObjectPool::EmptySlabCount(), slabsBefore + 32);
    // Every other block freed and taken again, as a scene's churn does.
    for (size_t i = 0; i < blocks.size(); i += 2) ObjectPool::Free(blocks[i].at, blocks[i].size);
    for (size_t i = 0; i < blocks.size(); i += 2) {
        blocks[i].at = static_cast<unsigned char*>(ObjectPool::Allocate(blocks[i].size));
        std::memset(blocks[i].at, static_cast<int>(i & 0xff), blocks[i].size);
    }
    for (size_t i = 0; i < blocks.size(); ++i) {
        EXPECT_EQ(blocks[i].at[0], i & 0xff);
        EXPECT_EQ(blocks[i].at[blocks[i].size - 1], i & 0xff);
    }
    std::vector<Block> sorted = blocks;
    std::sort(sorted.begin(), sorted.end(),
              [](const Block& a, const Block& b) { return a.at < b.at; });
    for (size_t i = 1; i < sorted.size(); ++i)
        ASSERT_LE(sorted[i - 1].at + sorted[i - 1].size, sorted[i].at) << "blocks overlap";
    for (const Block& b : blocks) ObjectPool::Free(b.at, b.size);
    EXPECT_EQ(ObjectPool::LiveBlocks(), liveBefore);
    const size_t made = ObjectPool::SlabCount();
    EXPECT_GE(ObjectPool::EmptySlabCount(), made - slabsBefore);
    // As many bytes again in one other size take no new slab.
    std::vector<void*> again;
    for (size_t i = 0; i < 24 * ObjectPool::kSlabBytes / 512; ++i)
        again.push_back(ObjectPool::Allocate(500));
    EXPECT_EQ(ObjectPool::SlabCount(), made);
    for (void* b : again) ObjectPool::Free(b, 500);
    EXPECT_EQ(ObjectPool::LiveBlocks(), liveBefore);
}

struct Counted : Component {
    static inline int alive = 0;
    static inline std::vector<int>* destroyed = nullptr;
    int order;
    explicit Counted(int o) : order(o) { ++alive; }
    ~Counted() override {
        --alive;
        if (destroyed) destroyed->push_back(order);
    }
};

Routine Wait() {
    co_await WaitForSeconds{100};
}

using ObjectPoolSceneTest = EngineTest;

// A scene over many slabs: teardown destroys every component once, in creation order, and
// gives back every object, component, list and routine frame.
TEST_F(ObjectPoolSceneTest, TeardownOverManySlabsFreesEverythingInCreationOrder) {
    const size_t liveBefore = ObjectPool::LiveBlocks();
    std::vector<int> destroyed;
    Counted::destroyed = &destroyed;
    constexpr int kRoots = 2000;  // some ten slabs of objects
    for (int i = 0; i < kRoots; ++i) {
        GameObject* root = GameObject::Create("Root");
        root->AddComponent<Counted>(2 * i)->StartRoutine(Wait());
        GameObject::Create("A child with a name too long for the string's own buffer", root)
            ->AddComponent<Counted>(2 * i + 1);
    }
    engine().Step();
    EXPECT_GT(ObjectPool::LiveBlocks(), liveBefore + 5 * kRoots);
    scene().ClearNonPersistent();
    Counted::destroyed = nullptr;
    EXPECT_EQ(Counted::alive, 0);
    ASSERT_EQ(destroyed.size(), 2u * kRoots);
    EXPECT_TRUE(std::is_sorted(destroyed.begin(), destroyed.end()));
    EXPECT_EQ(scene().RunningRoutineCount(), 0u);
    EXPECT_EQ(ObjectPool::LiveBlocks(), liveBefore);
}

// The next object of the same type takes the freed slot and the freed registry entry; a handle
// to the old one still reads as empty.
TEST_F(ObjectPoolSceneTest, ReusedSlotDoesNotReviveAStaleHandle) {
    GameObject* first = GameObject::Create("First");
    auto* firstCounter = first->AddComponent<Counted>(0);
    Handle<GameObject> oldObject(first);
    Handle<Counted> oldComponent(firstCounter);
    const void* firstAddress = first;
    Destroy(first);
    engine().Step();
    GameObject* second = GameObject::Create("Second");
    auto* secondCounter = second->AddComponent<Counted>(1);
    ASSERT_EQ(static_cast<const void*>(second), firstAddress) << "the freed slot was not reused";
    EXPECT_EQ(second->Id().index, oldObject.Id().index);
    EXPECT_FALSE(oldObject.IsValid());
    EXPECT_FALSE(oldComponent.IsValid());
    EXPECT_EQ(oldObject.Get(), nullptr);
    EXPECT_EQ(Handle<GameObject>(second).Get(), second);
    EXPECT_EQ(Handle<Counted>(secondCounter).Get(), secondCounter);
    EXPECT_FALSE(oldObject == Handle<GameObject>(second));
}

#ifdef FF_TEST_ASAN
// A read of the freed object's bytes, as a stale pointer's use would make.
int ReadByte(const void* freed) {
    return static_cast<const volatile unsigned char*>(freed)[8];
}

// A destroyed object's slot is poisoned until it is handed out again, so that reading it
// through a stale pointer is reported.
TEST_F(ObjectPoolSceneTest, FreedObjectIsPoisonedForTheAddressSanitizer) {
    GameObject* o = GameObject::Create("Gone");
    auto* c = o->AddComponent<Counted>(0);
    EXPECT_FALSE(ObjectPool::IsPoisoned(o));
    Destroy(o);
    engine().Step();
    EXPECT_TRUE(ObjectPool::IsPoisoned(o));
    EXPECT_TRUE(ObjectPool::IsPoisoned(c));
    EXPECT_DEATH(ReadByte(o), "use-after-poison");
}
#endif

}  // namespace
}  // namespace ff::testing
