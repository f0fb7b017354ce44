#pragma once
// Enumerations that scene files name: specialise EnumNames<E> with a `names` array of
// {name, value} pairs. Only the values listed there can be read from scene data.
#include <utility>

namespace hb {

template <typename E>
struct EnumNames;

}  // namespace hb
