#pragma once

#include "tform1.h"
#include "tform2.h"
#include "tform3.h"

// The program's three windows, created in start-up order and reachable through their globals like in the program.
struct AppWindows {
    AppWindows() {
        Form1 = &form1;
        Form2 = &form2;
        Form3 = &form3;
    }
    ~AppWindows() {
        Form1 = nullptr;
        Form2 = nullptr;
        Form3 = nullptr;
    }
    AppWindows(const AppWindows &) = delete;
    AppWindows &operator=(const AppWindows &) = delete;

    TForm1 form1;
    TForm2 form2;
    TForm3 form3;

    template <typename T> T *in1(const char *name) const { return form1.findChild<T *>(QLatin1String(name)); }
};
