#pragma once
namespace hb {
class Registry;
// Registers every component class of the game (and of the engine layer). Safe to call twice.
void registerGameClasses(Registry& r);
}  // namespace hb
