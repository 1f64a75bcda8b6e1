#pragma once
// The operations a script class offers by name, for timed calls (invoke("successad", 3.0f)) and
// routines started by name. Each class builds its table once:
//
//   const OperationTable& Engine::operations() const {
//     static const OperationTable table = OperationTable()
//         .call("successad", &Engine::successad)
//         .routine("WaitAndLoadNextLevel", &Engine::WaitAndLoadNextLevel);
//     return table;
//   }
#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "platform/scene/Routine.hpp"

namespace platform {

class Behaviour;

class OperationTable {
 public:
  using Call = std::function<void(Behaviour&)>;
  using Start = std::function<Routine(Behaviour&)>;

  template <class T>
  OperationTable& call(std::string name, void (T::*fn)()) {
    calls_.emplace(std::move(name), [fn](Behaviour& b) { (static_cast<T&>(b).*fn)(); });
    return *this;
  }
  template <class T>
  OperationTable& routine(std::string name, Routine (T::*fn)()) {
    routines_.emplace(std::move(name), [fn](Behaviour& b) { return (static_cast<T&>(b).*fn)(); });
    return *this;
  }

  const Call* findCall(std::string_view name) const {
    auto it = calls_.find(name);
    return it == calls_.end() ? nullptr : &it->second;
  }
  const Start* findRoutine(std::string_view name) const {
    auto it = routines_.find(name);
    return it == routines_.end() ? nullptr : &it->second;
  }

 private:
  std::map<std::string, Call, std::less<>> calls_;
  std::map<std::string, Start, std::less<>> routines_;
};

}  // namespace platform
