#pragma once

#include "Platform/base/Object.hpp"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <type_traits>

namespace base::test {

// Checks that T declares its own class entry (both lines of base::ClassInfo's pattern),
// named `name`, with Base's entry as its base: a class that forgets either line, or
// names the wrong base, fails here.
template <class T, class Base>
void expectClassInfo(std::string_view name) {
  static_assert(std::is_base_of_v<Base, T>, "Base is a base of T");
  static_assert(std::is_same_v<decltype(&T::classInfo), const ClassInfo& (T::*)() const>,
                "T overrides classInfo() itself");
  SCOPED_TRACE(std::string(name));
  EXPECT_EQ(T::kClass.name, name);
  EXPECT_EQ(T::kClass.base, &Base::kClass);
  EXPECT_TRUE(T::kClass.isKindOf(name));
  EXPECT_TRUE(T::kClass.isKindOf(Base::kClass.name));
  EXPECT_TRUE(T::kClass.isKindOf("Object"));
}

}  // namespace base::test
