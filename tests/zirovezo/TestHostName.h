#pragma once

#include <cstdint>
#include <string>
#include <vector>

// A host name that the test program, and the control loaded into it, resolves as the test says: to
// 127.0.0.1 while it resolves, and not at all otherwise. Other names go to the system's resolver. The
// program exports its symbols, so that the lookups of the control's libraries come here too.
class TestHostName {
public:
    explicit TestHostName(std::string name);
    ~TestHostName();
    TestHostName(const TestHostName&) = delete;
    TestHostName& operator=(const TestHostName&) = delete;

    const std::string& name() const { return _name; }
    void setResolving(bool resolving);
    // The ticks of the lookups that found nothing, in order.
    std::vector<uint32_t> failedLookups() const;

private:
    std::string _name;
};
