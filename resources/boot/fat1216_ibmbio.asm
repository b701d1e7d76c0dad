; SPDX-License-Identifier: GPL-3.0-or-later
;
; FAT12/16 boot sector code that starts IBMBIO.COM and IBMDOS.COM of PC DOS
; (boot sector bytes 62-509).
;
; What the loader at the start of IBMBIO.COM expects, and what this code
; leaves:
;   - IBMBIO.COM and IBMDOS.COM as the first two root directory entries; the
;     first root directory sector at 0000:0500, so their entries are at
;     0000:0500 and 0000:0520
;   - the first 3 sectors of IBMBIO.COM at 0070:0000, entered there
;   - CH = media descriptor, DL = BIOS drive number
;   - AX:BX = absolute sector number of the first data sector
;   - DS:SI = the diskette parameter table (INT 1Eh vector, unchanged)
;   - this boot sector with its BPB at 0000:7C00; BS_DrvNum = DL
; PC DOS insists on the two entries coming first; the boot disk creator
; copies the files in that order onto an empty root directory.

        bits 16
        cpu 386

%include "bootdefs.inc"
%define DRVNUM BS16_DrvNum
%define KEEP_MODE_BYTE              ; PC DOS does not read it; the room is short

ROOT_COPY_SEG   equ 0x0050          ; first root directory sector goes here
IBMBIO_SEG      equ 0x0070
IBMBIO_SECTORS  equ 3

        org BOOT_ADDR
        times FAT1216_CODE db 0     ; the BPB comes from the volume

%include "loaderstart.inc"
%include "fat1216.inc"

        FAT1216_LAYOUT
        push ROOT_COPY_SEG
        pop es
        call ReadSector             ; EAX = root directory start, from the layout
        mov si, nameIbmBio
        xor di, di
        mov cx, NAME_LEN
        repe cmpsb                  ; IBMBIO.COM in the first entry?
        jne Missing
        mov di, DE_LEN
        mov cl, NAME_LEN
        repe cmpsb                  ; IBMDOS.COM in the second? (its name follows)
        jne Missing
        mov di, ROOT_COPY_SEG << 4  ; the IBMBIO.COM entry
        push dword IBMBIO_SECTORS
        pop edx
        push IBMBIO_SEG
        pop es
        call LoadFile
        mov ch, [bp+BPB_Media]
        mov dl, [bp+DRVNUM]
        mov ebx, [bp+VAR_DataStart]
        add ebx, [bp+BPB_HiddSec]
        push ebx
        pop bx
        pop ax                      ; AX:BX = EBX
        lds si, [IVT_INT1E]
        jmp IBMBIO_SEG:0

%include "fat1216load.inc"
%include "loaderio.inc"

nameIbmBio      db "IBMBIO  COM"
nameIbmDos      db "IBMDOS  COM"
msgMissing      db 13, 10, "No IBMBIO.COM/IBMDOS.COM", 0
msgDiskError    db 13, 10, "Disk error", 0
msgRestart      db 13, 10, "Press a key", 0

        SLOT_END 510, FAT12/16 IBMBIO.COM boot code
        dw BOOT_SIG
