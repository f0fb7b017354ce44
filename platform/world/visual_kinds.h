#pragma once
// The kinds of things the world shows that scene files name: meshes, textures, particles and
// sounds. The world state and the front end share these enumerations, so a name means the same
// thing from the scene file to the screen, and a name the front end cannot show is refused when
// the scene loads instead of turning into a box, noise or silence.
#include "platform/core/enum_names.h"

#include <cstdint>

namespace hb {

// Built-in meshes made in code. Terrain and Custom are meshes the front end builds from data and
// draws by id; scene files cannot name them.
enum class MeshKind : uint8_t {
  Box,
  Sphere,
  Cylinder,
  Cone,
  Plane,
  Ring,
  Terrain,
  Horse,
  Tree,
  Rider,
  Fence,
  Hurdle,
  Ramp,
  Gable,
  Saddle,
  SaddleCloth,
  Bucket,
  Heart,
  Bubble,
  Grains,
  Rabbit,
  Fox,
  Deer,
  Ibex,
  Sheep,
  Bear,
  Moose,
  Pig,
  Custom,
  Count
};

// Textures generated at start-up; None is plain white.
enum class TextureKind : uint16_t { None = 0, Grass, Dirt, Water, Wood, Checker, Noise, Count };

enum class ParticleKind : uint8_t { Fire, Dust, Grain, Hearts, Bubbles, Sparkle, Count };

// The game's synthesised sounds; None is a source without a clip, which stays silent.
enum class SoundClip : uint8_t {
  None,
  Coin,
  Complete,
  Fail,
  Scared,
  Crowd,
  Hoofbeats,
  Whistle,
  Click,
  MenuMusic,
  GameMusic
};

template <>
struct EnumNames<MeshKind> {
  static constexpr std::pair<const char*, MeshKind> names[] = {
      {"box", MeshKind::Box},       {"sphere", MeshKind::Sphere}, {"cylinder", MeshKind::Cylinder},
      {"cone", MeshKind::Cone},     {"plane", MeshKind::Plane},   {"ring", MeshKind::Ring},
      {"horse", MeshKind::Horse},   {"tree", MeshKind::Tree},     {"rider", MeshKind::Rider},
      {"fence", MeshKind::Fence},   {"hurdle", MeshKind::Hurdle}, {"ramp", MeshKind::Ramp},
      {"gable", MeshKind::Gable}, {"saddle", MeshKind::Saddle}, {"saddlecloth", MeshKind::SaddleCloth},
      {"bucket", MeshKind::Bucket}, {"heart", MeshKind::Heart}, {"bubble", MeshKind::Bubble},
      {"grains", MeshKind::Grains},
      {"rabbit", MeshKind::Rabbit}, {"fox", MeshKind::Fox},       {"deer", MeshKind::Deer},
      {"ibex", MeshKind::Ibex},     {"sheep", MeshKind::Sheep},   {"bear", MeshKind::Bear},
      {"moose", MeshKind::Moose},   {"pig", MeshKind::Pig}};
};

template <>
struct EnumNames<TextureKind> {
  static constexpr std::pair<const char*, TextureKind> names[] = {
      {"none", TextureKind::None},   {"grass", TextureKind::Grass},     {"dirt", TextureKind::Dirt},
      {"water", TextureKind::Water}, {"wood", TextureKind::Wood},       {"checker", TextureKind::Checker},
      {"noise", TextureKind::Noise}};
};

template <>
struct EnumNames<ParticleKind> {
  static constexpr std::pair<const char*, ParticleKind> names[] = {
      {"Fire", ParticleKind::Fire},       {"Dust", ParticleKind::Dust},       {"Grain", ParticleKind::Grain},
      {"Hearts", ParticleKind::Hearts},   {"Bubbles", ParticleKind::Bubbles}, {"Sparkle", ParticleKind::Sparkle}};
};

template <>
struct EnumNames<SoundClip> {
  static constexpr std::pair<const char*, SoundClip> names[] = {
      {"none", SoundClip::None},          {"coin", SoundClip::Coin},
      {"complete", SoundClip::Complete},  {"fail", SoundClip::Fail},
      {"scared", SoundClip::Scared},      {"crowd", SoundClip::Crowd},
      {"hoofbeats", SoundClip::Hoofbeats}, {"whistle", SoundClip::Whistle},
      {"click", SoundClip::Click},        {"menu_music", SoundClip::MenuMusic},
      {"game_music", SoundClip::GameMusic}};
};

}  // namespace hb
