; SPDX-License-Identifier: GPL-3.0-or-later
;
; FAT32 boot code that starts IO.SYS of MS-DOS 7.x: the boot sector's bytes
; 90-509 and the second boot code sector.
;
; What the loader at the start of IO.SYS expects, and what this code leaves:
;   - the first 4 sectors of IO.SYS at 0070:0000, entered at 0070:0200
;   - DL = BIOS drive number
;   - SS:BP = 0000:7C00, this boot sector with its BPB; BS_DrvNum = DL
;   - dword [BP-4] = absolute sector number of the first data sector
;   - DI = low word, SI = high word of the first cluster of IO.SYS
;   - the third byte of the boot sector = 0Eh when the volume is read by
;     LBA, 90h when by CHS

        bits 16
        cpu 386

%include "bootdefs.inc"
%define DRVNUM BS32_DrvNum

IOSYS_SEG       equ 0x0070
IOSYS_ENTRY     equ 0x0200
IOSYS_SECTORS   equ 4

        org BOOT_ADDR
        times FAT32_CODE db 0       ; the BPB comes from the volume

%include "loaderstart.inc"
%include "fat32.inc"
        LOAD_SECOND_SECTOR
%include "loaderio.inc"

msgNoSecond     db 13, 10, "Boot code damaged", 0
msgDiskError    db 13, 10, "Disk error", 0
msgRestart      db 13, 10, "Press a key to restart", 13, 10, 0

        SLOT_END 510, FAT32 IO.SYS boot code
        dw BOOT_SIG

; ---------------------------------------------------------------------------
; Second sector, at 0000:7E00: find IO.SYS, load its start, run it.
; ---------------------------------------------------------------------------
        FAT32_LAYOUT
        mov si, nameIoSys
        call FindFile
        jc Missing
        push dword IOSYS_SECTORS
        pop edx
        push IOSYS_SEG
        pop es
        call LoadFile               ; EBX = first cluster
        mov eax, [bp+BPB_HiddSec]
        add [bp+VAR_DataStart], eax ; counted from the disk start from now on
        mov di, bx
        shr ebx, 16
        mov si, bx
        mov dl, [bp+DRVNUM]
        jmp IOSYS_SEG:IOSYS_ENTRY

%include "fat32io.inc"

nameIoSys       db "IO      SYS"
msgMissing      db 13, 10, "IO.SYS missing", 0

        SLOT_END 1022, FAT32 IO.SYS second sector
        dw BOOT_SIG
