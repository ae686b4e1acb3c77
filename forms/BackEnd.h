// The back ends' way to the native state behind each class of the form layer.
#pragma once

#include "Forms.h"

struct Forms::TBackEnd {
  template <class T> static typename T::TImpl& Of(const T& object) { return *object.Impl; }
};
