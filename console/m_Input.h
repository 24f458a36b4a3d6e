// The keyboard class the program creates: the Linux keyboard object as it is.
#pragma once

#include "m_Input_Linux.h"

class TInput : public TInputLinux {
 public:
  using TInputLinux::TInputLinux;
};
