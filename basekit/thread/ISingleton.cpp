/*
 * Collects each ISingleton from its base constructor and deletes the collected ones when the
 * static list is destroyed, so instances must be created with new.
 */
#include "basekit/thread/ISingleton.h"

#include <mutex>
#include <vector>

namespace {
// Deletes the singletons at process end, oldest first.
class SingletonList {
public:
    ~SingletonList() {
        std::vector<ISingleton*> doomed;
        {
            std::lock_guard<std::mutex> guard(_mutex);
            doomed.swap(_instances);
        }
        for (ISingleton* instance : doomed) {
            delete instance;
        }
    }

    void add(ISingleton* instance) {
        std::lock_guard<std::mutex> guard(_mutex);
        _instances.push_back(instance);
    }

private:
    std::mutex _mutex;
    std::vector<ISingleton*> _instances;
};

SingletonList& singletons() {
    // Created on first use, so the list exists even for a singleton built during static
    // initialisation.
    static SingletonList list;
    return list;
}
} // namespace

ISingleton::ISingleton() { singletons().add(this); }
