// A storage group's descriptor file: read and checked from disk as a local playback opens it, and its text
// walked as a JSON tree.
#include "FuzzTarget.h"
#include "vazava/JsonNode.h"
#include "vazava/StorageGroupFile.h"

namespace {
void walk(const JsonNode& node, int depth) {
    node.childText("Magic");
    node.childByName("RepositoryID");
    std::vector<std::string> texts;
    node.childTexts("StorageFiles", texts);
    if (depth < 64) {
        for (const JsonNode& child : node.children()) walk(child, depth + 1);
    }
}
} // namespace

DVR_FUZZ_TARGET(fuzzStorageGroup) {
    fuzz::quietDebugOutput();
    const std::string path = fuzz::scratchFolder() + "/group.strgx";
    fuzz::writeFile(path, data, size);
    StorageGroupFile file;
    if (file.read(path)) {
        for (const std::string& member : file.storageFiles()) member.size();
    }
    file.close();
    walk(JsonNode::parse(std::string(reinterpret_cast<const char*>(data), size)), 0);
    return 0;
}
