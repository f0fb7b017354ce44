#pragma once
// The object tags the game knows. Scene files tag objects with these names and the game's code
// compares them exactly; a scene that uses any other tag is refused when it loads.
#include "platform/core/enum_names.h"

#include <string_view>

namespace hb {

enum class Tag {
  Untagged,
  // what the ridden horse touches, and the horse itself
  Player,
  SkillCollider,
  Complete,
  Map,
  Checkpoint,
  JumpStop,
  Fail,
  End,
  Cmp,
  Fire,
  Ramp,
  Hurdle,
  Animal,
  Enemy,
  // wild animals
  Rabbits,
  Fox,
  Deer,
  Ibex,
  Sheep,
  Bear,
  Moose,
  Pig,
  // the stable's horses
  Grey,
  DarkGrey,
  Black,
  Brown,
  Haki
};

template <>
struct EnumNames<Tag> {
  static constexpr std::pair<const char*, Tag> names[] = {
      {"Untagged", Tag::Untagged}, {"Player", Tag::Player},     {"SkillCollider", Tag::SkillCollider},
      {"Complete", Tag::Complete}, {"map", Tag::Map},           {"Checkpoint", Tag::Checkpoint},
      {"JumpStop", Tag::JumpStop}, {"Fail", Tag::Fail},         {"END", Tag::End},
      {"CMP", Tag::Cmp},           {"Fire", Tag::Fire},         {"Ramp", Tag::Ramp},
      {"Hurdle", Tag::Hurdle},     {"Animal", Tag::Animal},     {"Enemy", Tag::Enemy},
      {"Rabbits", Tag::Rabbits},   {"Fox", Tag::Fox},           {"Deer", Tag::Deer},
      {"Ibex", Tag::Ibex},         {"Sheep", Tag::Sheep},       {"Bear", Tag::Bear},
      {"Moose", Tag::Moose},       {"Pig", Tag::Pig},           {"Grey", Tag::Grey},
      {"DarkGrey", Tag::DarkGrey}, {"Black", Tag::Black},       {"Brown", Tag::Brown},
      {"Haki", Tag::Haki}};
};

// The zones a ride ends in: "Complete", "END", "CMP" and the ramp.
inline bool isGoalTag(std::string_view tag) { return tag == "Complete" || tag == "END" || tag == "CMP" || tag == "Ramp"; }

}  // namespace hb
