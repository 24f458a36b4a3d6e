// The terminal output class the program creates: the Linux output object as it is.
#pragma once

#include "m_Output_Linux.h"

class TOutput : public TOutputLinux {
 public:
  using TOutputLinux::TOutputLinux;
};
