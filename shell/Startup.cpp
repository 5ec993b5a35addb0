/*
 * Applies the skin sheet to the form when ReadSkinFile yields one.
 */
#include "shell/Startup.h"

#include "shell/Form1.h"
#include "sources/SkinFile.h"

#include <optional>

void LoadSkin(Form1 &form)
{
    if (const std::optional<QString> sheet = ReadSkinFile())
        form.applySkin(*sheet);
}
