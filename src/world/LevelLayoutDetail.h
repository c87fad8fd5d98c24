#pragma once
// What the layout's reading, checking and building share: how a number or a floor point is written in
// a content message. Internal to world/.
#include <glm/vec2.hpp>

#include <sstream>
#include <string>

namespace emberfrost::layout_detail {

inline std::string Describe(float v) {
  std::ostringstream s;
  s << v;
  return s.str();
}

inline std::string Describe(glm::vec2 p) {
  std::ostringstream s;
  s << "[" << p.x << ", " << p.y << "]";
  return s.str();
}

}  // namespace emberfrost::layout_detail
