// The result list's buttons: narrowing, clearing and saving.
#include "shell/Form1.h"

void Form1::PushButton4_Click() {}
void Form1::PushButton5_Click() {}
void Form1::PushButton19_Click() {}
void Form1::PushButton20_Click() {}
