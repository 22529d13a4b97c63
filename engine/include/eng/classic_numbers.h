#pragma once
// Numbers in files, logs and messages read and print the same whatever the process's locale.
// Starting the JVM switches the C library to the user's locale, where printf writes "0,25" and
// strtod stops at the '.' of "0.25"; while a ClassicNumbers lives, the thread that made it
// formats and parses in the C locale instead. Other threads are not affected.

#include <locale.h>

namespace eng {

class ClassicNumbers {
  public:
    ClassicNumbers();
    ~ClassicNumbers();
    ClassicNumbers(const ClassicNumbers&) = delete;
    ClassicNumbers& operator=(const ClassicNumbers&) = delete;

  private:
    locale_t previous_ = nullptr;
};

// std::strtod with '.' as the decimal point, whatever the locale.
double classicStrtod(const char* text, char** end);

}  // namespace eng
