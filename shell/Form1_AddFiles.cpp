// "Add Text File(s)": picks from the open-file dialog.
#include "shell/Form1.h"

void Form1::PushButton1_Click() {}
