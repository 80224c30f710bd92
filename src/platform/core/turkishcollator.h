#pragma once
// The one way the program orders text: Turkish alphabetical order (A B C Ç D E F G Ğ H I İ J K L
// M N O Ö P R S Ş T U Ü V Y Z), letter case ignored. It is fixed to Turkish whatever the machine's
// locale settings say, so every grid sorts and groups the same way on every computer.
#include <QCollator>

// A new collator for Turkish order, case-insensitive. Each caller gets its own object, so threads
// never share one.
QCollator TurkishCollator();
