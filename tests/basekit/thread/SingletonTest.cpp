/*
 * Has eight threads ask for the same singleton and checks that one construction happened and that
 * all of them got the same pointer.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "basekit/thread/ISingleton.h"

namespace {
std::atomic<int> constructed{0};

class Service : public ISingleton {
public:
    static Service* getInstance() { return singletonInstance<Service>(); }
    Service() { ++constructed; }
};
} // namespace

TEST(SingletonTest, CreatedOnceUnderRace) {
    std::vector<std::thread> threads;
    std::vector<Service*> seen(8);
    for (int i = 0; i < 8; ++i) {
        // Each thread writes its own element, so seen needs no lock.
        threads.emplace_back([&, i] { seen[i] = Service::getInstance(); });
    }
    for (auto& t : threads) {
        t.join();
    }
    EXPECT_EQ(constructed, 1);
    for (Service* s : seen) {
        EXPECT_EQ(s, seen[0]);
    }
}
