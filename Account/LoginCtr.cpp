#include "Account/LoginCtr.hpp"

std::shared_ptr<LoginCtr> LoginCtr::create() {
  auto screen = std::shared_ptr<LoginCtr>(new LoginCtr());
  screen->setTitle("LoginCtr");
  return screen;
}

LoginCtr::LoginCtr() = default;
