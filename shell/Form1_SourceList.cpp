// The source list's other intake and editing: folders, samples, clearing, removal.
#include "shell/Form1.h"

void Form1::PushButton3_Click() {}
void Form1::PushButton6_Click() {}
void Form1::PushButton8_Click() {}
void Form1::ListView1_DblClick() {}
