#include "ProgramEnd.h"

#include <map>
#include <mutex>

namespace tess {
namespace {
struct Hooks {
    std::mutex mutex;
    std::map<int, std::function<void()>> work;
    int nextId = 1;
};
Hooks& hooks() {
    static Hooks h;
    return h;
}
}  // namespace

int onProgramEnd(std::function<void()> work) {
    std::lock_guard lock(hooks().mutex);
    const int id = hooks().nextId++;
    hooks().work.emplace(id, std::move(work));
    return id;
}

void removeProgramEndHook(int id) {
    std::lock_guard lock(hooks().mutex);
    hooks().work.erase(id);
}

void runProgramEndHooks() {
    std::map<int, std::function<void()>> pending;
    {
        std::lock_guard lock(hooks().mutex);
        pending.swap(hooks().work);
    }
    for (auto it = pending.rbegin(); it != pending.rend(); ++it) {
        it->second();
    }
}

}  // namespace tess
