// Placeholder so the engine links while the transition engine is written.
#include "platform/core/transition.h"

namespace platform {
struct Transitions::Impl {};
Transitions::Transitions() : impl_(std::make_unique<Impl>()) {}
Transitions::~Transitions() = default;
void Transitions::step(double) {}
void Transitions::clear() {}
size_t Transitions::activeCount() const { return 0; }
}  // namespace platform
