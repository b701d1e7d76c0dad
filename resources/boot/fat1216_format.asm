; SPDX-License-Identifier: GPL-3.0-or-later
;
; FAT12/16 boot sector code written at format time (boot sector bytes
; 62-509): the volume has no system yet.

        bits 16
        cpu 386

%include "bootdefs.inc"

        org BOOT_ADDR
        times FAT1216_CODE db 0     ; the BPB comes from the volume

%include "notbootable.inc"

        SLOT_END 510, FAT12/16 format-time boot code
        dw BOOT_SIG
