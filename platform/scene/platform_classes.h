#pragma once
namespace hb {
class Registry;
// Registers every component class of the engine layer (widgets, cameras, sound sources...).
// Safe to call more than once.
void registerPlatformClasses(Registry& r);
}  // namespace hb
