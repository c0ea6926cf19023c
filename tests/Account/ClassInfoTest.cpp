#include <gtest/gtest.h>

#include "Account/LoginCtr.hpp"
#include "Account/RVReSetPwdCtr.hpp"
#include "Account/RVRegisterCtr.hpp"
#include "Account/RVforgetPwd.hpp"
#include "tests/support/ClassInfoCheck.hpp"

namespace {

TEST(ClassInfoTest, EachClassNamesItselfAndItsBase) {
  base::test::expectClassInfo<LoginCtr, BaseController>("LoginCtr");
  base::test::expectClassInfo<RVRegisterCtr, BaseController>("RVRegisterCtr");
  base::test::expectClassInfo<RVforgetPwd, BaseController>("RVforgetPwd");
  base::test::expectClassInfo<RVReSetPwdCtr, BaseController>("RVReSetPwdCtr");
}

}  // namespace
