/*
 * Turns a compiler's mangled type name into a bare class name, keeping the raw name when
 * demangling fails.
 */
#include "shell/core/singleton_component.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>

namespace shell {

std::string ShortTypeName(const std::type_info& type) {
  int status = 0;
  std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status),
                                                   std::free);
  std::string name = status == 0 && demangled ? demangled.get() : type.name();
  // Drop template arguments, then the namespaces before the class name.
  if (const size_t angle = name.find('<'); angle != std::string::npos) name.erase(angle);
  if (const size_t colons = name.rfind("::"); colons != std::string::npos) name.erase(0, colons + 2);
  return name;
}

}  // namespace shell
