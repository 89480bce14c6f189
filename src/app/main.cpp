#include <iostream>

#include "qzr/Version.h"

int main(int argc, char** argv) {
    std::cout << "QZR Viewer " << qzr::ApplicationVersion << "\n";
    return 0;
}
