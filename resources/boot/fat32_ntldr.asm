; SPDX-License-Identifier: GPL-3.0-or-later
;
; FAT32 boot code that starts NTLDR: the boot sector's bytes 90-509 and the
; second boot code sector.
;
; What NTLDR expects, and what this code leaves:
;   - the whole NTLDR file at 2000:0000, entered at 2000:0000
;   - DL = BIOS drive number
;   - this boot sector at 0000:7C00 with its BPB (NTLDR reads the hidden
;     sectors and the geometry from there), BS_DrvNum = DL
; The load stops at the top of conventional memory (INT 12h); no NTLDR comes
; near that size.

        bits 16
        cpu 386

%include "bootdefs.inc"
%define DRVNUM BS32_DrvNum

NTLDR_SEG       equ 0x2000

        org BOOT_ADDR
        times FAT32_CODE db 0       ; the BPB comes from the volume

%include "loaderstart.inc"
%include "fat32.inc"
        LOAD_SECOND_SECTOR
%include "loaderio.inc"

msgNoSecond     db 13, 10, "Boot code damaged", 0
msgDiskError    db 13, 10, "Disk error", 0
msgRestart      db 13, 10, "Press a key to restart", 13, 10, 0

        SLOT_END 510, FAT32 NTLDR boot code
        dw BOOT_SIG

; ---------------------------------------------------------------------------
; Second sector, at 0000:7E00: find NTLDR, load it, start it.
; ---------------------------------------------------------------------------
        FAT32_LAYOUT
        mov si, nameNtldr
        call FindFile
        jc Missing
        int 0x12                    ; AX = KiB of conventional memory
        shl ax, 1                   ; in sectors
        sub ax, NTLDR_SEG >> 5      ; less what lies below 2000:0000
        movzx edx, ax               ; EDX = room, in sectors
        push NTLDR_SEG
        pop es
        call LoadFile
        mov dl, [bp+DRVNUM]
        jmp NTLDR_SEG:0

%include "fat32io.inc"

nameNtldr       db "NTLDR      "
msgMissing      db 13, 10, "NTLDR missing", 0

        SLOT_END 1022, FAT32 NTLDR second sector
        dw BOOT_SIG
