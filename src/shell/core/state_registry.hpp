// Objects shared by all commands for the life of the application, one per
// type.
#pragma once

#include <cstdlib>
#include <memory>
#include <typeindex>
#include <unordered_map>

namespace shell {

class state_registry {
 public:
  // Registers the object of type T. A second registration of the same type is
  // refused and answers false.
  template <class T>
  bool manage(std::shared_ptr<T> object) {
    return m_objects.emplace(std::type_index(typeid(T)), std::move(object)).second;
  }

  // The object of type T, or nullptr when none was registered.
  template <class T>
  T* find() const {
    auto it = m_objects.find(std::type_index(typeid(T)));
    return it == m_objects.end() ? nullptr : static_cast<T*>(it->second.get());
  }

  // The object of type T; registering it is start-up's duty, so its absence
  // is a programming fault.
  template <class T>
  T& get() const {
    T* object = find<T>();
    if (!object) std::abort();
    return *object;
  }

 private:
  std::unordered_map<std::type_index, std::shared_ptr<void>> m_objects;
};

}  // namespace shell
