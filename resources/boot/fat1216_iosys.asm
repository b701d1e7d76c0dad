; SPDX-License-Identifier: GPL-3.0-or-later
;
; FAT12/16 boot sector code that starts IO.SYS of MS-DOS 7.x (boot sector
; bytes 62-509).
;
; What the loader at the start of IO.SYS expects, and what this code leaves:
;   - the first 4 sectors of IO.SYS at 0070:0000, entered at 0070:0200
;   - DL = BIOS drive number
;   - SS:BP = 0000:7C00, this boot sector with its BPB; BS_DrvNum = DL
;   - dword [BP-4] = absolute sector number of the first data sector
;   - DI = first cluster of IO.SYS, SI = its high word (0 on FAT12/16)
;   - the third byte of the boot sector = 0Eh when the volume is read by
;     LBA, 90h when by CHS

        bits 16
        cpu 386

%include "bootdefs.inc"
%define DRVNUM BS16_DrvNum

IOSYS_SEG       equ 0x0070
IOSYS_ENTRY     equ 0x0200
IOSYS_SECTORS   equ 4

        org BOOT_ADDR
        times FAT1216_CODE db 0     ; the BPB comes from the volume

%include "loaderstart.inc"
%include "fat1216.inc"

        FAT1216_LAYOUT
        mov si, nameIoSys
        call FindFile
        jc Missing
        push dword IOSYS_SECTORS
        pop edx
        push IOSYS_SEG
        pop es
        call LoadFile
        mov eax, [bp+BPB_HiddSec]
        add [bp+VAR_DataStart], eax ; counted from the disk start from now on
        mov di, [di+DE_CLUS_LO]
        xor si, si
        mov dl, [bp+DRVNUM]
        jmp IOSYS_SEG:IOSYS_ENTRY

%include "fat1216find.inc"
%include "fat1216load.inc"
%include "loaderio.inc"

nameIoSys       db "IO      SYS"
msgMissing      db 13, 10, "IO.SYS missing", 0
msgDiskError    db 13, 10, "Disk error", 0
msgRestart      db 13, 10, "Press a key", 0

        SLOT_END 510, FAT12/16 IO.SYS boot code
        dw BOOT_SIG
