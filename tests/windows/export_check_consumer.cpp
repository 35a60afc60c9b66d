// SPDX-License-Identifier: MIT
//
// A program that uses the public class from the DLL, as a caller would.
#include <des/des.h>

int main()
{
    return DES::getInstance() == nullptr ? 0 : 1;
}
