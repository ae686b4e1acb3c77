// The dialog's shared object, built before the program, as bytes inside the program's own file.
asm(".section .rodata\n"
    ".balign 64\n"
    ".globl PimoroDialogModuleBegin\n"
    ".hidden PimoroDialogModuleBegin\n"
    "PimoroDialogModuleBegin:\n"
    ".incbin \"" PIMORO_DIALOG_MODULE "\"\n"
    ".globl PimoroDialogModuleEnd\n"
    ".hidden PimoroDialogModuleEnd\n"
    "PimoroDialogModuleEnd:\n"
    ".previous\n");
