; SPDX-License-Identifier: GPL-3.0-or-later
;
; Master boot record code (sector 0, bytes 0-445; the partition table and
; the signature stay as they are).
;
; The BIOS loads this sector at 0000:7C00 with DL = the drive. The code moves
; itself to 0000:0600, finds the one active partition, loads that partition's
; boot sector to 0000:7C00 (through INT 13h extensions, or by CHS when the
; BIOS has none), checks its 55h AAh signature and starts it with the
; registers DOS and NT boot sectors expect:
;   - CS:IP = 0000:7C00
;   - DL = BIOS drive number (as the BIOS gave it to us)
;   - DS:SI = BP = the partition table entry, in the moved copy of this sector
; Failures end in a short message, a key press and INT 19h.
;
; Bytes 440-445 hold the disk signature and two zero bytes; they are part of
; this code's slot, so installing it writes them. They carry the signature
; the boot disk creator gives every disk it partitions (1), so putting the
; code in place leaves the disk's identity as the partitioning made it.

        bits 16
        cpu 386

%include "bootdefs.inc"

DISK_SIG_OFFSET equ 440
DISK_SIGNATURE  equ 1
READ_TRIES      equ 3
TABLE           equ MBR_RELOC + PART_TABLE
ENTRIES         equ 4

        org MBR_RELOC

; ---------------------------------------------------------------------------
; Start: move this sector out of the way of the boot sector.
; In:   CS:IP = 0000:7C00, DL = BIOS drive number
; ---------------------------------------------------------------------------
Start:
        cli
        xor ax, ax
        mov ss, ax
        mov sp, BOOT_ADDR
        mov ds, ax
        mov es, ax
        sti
        cld
        mov si, BOOT_ADDR
        mov di, MBR_RELOC
        mov cx, SECTOR_SIZE / 2
        rep movsw
        jmp 0:FindActive            ; continue in the copy

; ---------------------------------------------------------------------------
; FindActive: exactly one entry flagged 80h, the others 00h.
; Out:  SI = the active entry
; ---------------------------------------------------------------------------
FindActive:
        mov [drive], dl
        mov si, TABLE
        xor bx, bx                  ; the active entry, once found
        mov cl, ENTRIES
.scan:
        mov al, [si+PE_BOOT]
        test al, al
        jz .next
        cmp al, 0x80
        jne BadTable                ; neither 00h nor 80h
        test bx, bx
        jnz BadTable                ; a second active entry
        mov bx, si
.next:
        add si, PE_SIZE
        loop .scan
        mov si, msgNoActive
        test bx, bx
        jz Fatal
        mov si, bx

; ---------------------------------------------------------------------------
; LoadBoot: read the entry's first sector to 0000:7C00, a few tries.
; In:   SI = the active entry
; ---------------------------------------------------------------------------
LoadBoot:
        mov di, READ_TRIES
.try:
        call ReadBootSector
        jnc .loaded
        xor ax, ax                  ; reset the drive before the next try
        mov dl, [drive]
        int 0x13
        dec di
        jnz .try
        mov si, msgReadError
        jmp short Fatal
.loaded:
        cmp word [BOOT_ADDR + SIG_OFFSET], BOOT_SIG
        mov si, msgNoSystem
        jne Fatal
        mov si, bx                  ; DS:SI = the entry
        mov bp, si                  ; the same in BP, for boot sectors that look there
        mov dl, [drive]
        jmp 0:BOOT_ADDR

BadTable:
        mov si, msgBadTable
; ---------------------------------------------------------------------------
; Fatal: show the message and the restart prompt, wait for a key, restart
; the boot (INT 19h). Never returns.
; In:   SI = zero-terminated message
; ---------------------------------------------------------------------------
Fatal:
        call Print
        mov si, msgRestart
        call Print
        cbw                         ; AH = 0 (AL is 0 after Print)
        int 0x16
        int 0x19

; ---------------------------------------------------------------------------
; Print
; In:   SI = zero-terminated text
; Out:  the text on the screen; AL = 0
; Changes: AX, BX, SI
; ---------------------------------------------------------------------------
Print:
        lodsb
        test al, al
        jz .end
        mov ah, TTY_OUTPUT
        mov bx, 7                   ; page 0, light grey
        int 0x10
        jmp short Print
.end:
        ret

; ---------------------------------------------------------------------------
; ReadBootSector
; Reads the first sector of a partition to 0000:7C00: by LBA when the BIOS
; has the INT 13h extensions, otherwise by CHS with the geometry the BIOS
; reports (or the entry's own CHS start when it reports none).
; In:   SI = the partition table entry; [drive]
; Out:  CF set on failure
; Changes: EAX, ECX, EDX, BP, ES (BX, SI and DI are kept)
; ---------------------------------------------------------------------------
ReadBootSector:
        push bx
        push si
        push di
        mov ah, INT13_EXT_CHECK
        mov bx, EXT_MAGIC
        mov dl, [drive]
        int 0x13
        jc .chs
        cmp bx, EXT_ANSWER
        jne .chs
        test cl, EXT_PACKETS        ; packet calls (AH=42h) supported?
        jz .chs
        mov eax, [si+PE_LBA]
        mov [packet.lba], eax
        mov si, packet
        mov ah, INT13_EXT_READ
        int 0x13
        jmp short .done
.chs:
        mov ah, INT13_PARAMS
        mov dl, [drive]
        int 0x13
        jc .tableChs
        movzx bp, dh                ; highest head number
        inc bp                      ; BP = heads
        and cx, CHS_SECTOR_MASK
        mov bx, cx                  ; BX = sectors per track
        mov eax, [si+PE_LBA]
        xor edx, edx
        movzx ecx, bx
        div ecx                     ; EAX = track, DX = sector - 1
        inc dx
        mov cx, dx                  ; CL = sector
        xor edx, edx
        movzx ebx, bp
        div ebx                     ; EAX = cylinder, DL = head
        cmp eax, MAX_CYLINDER
        ja .fail                    ; out of CHS reach
        mov ch, al
        shl ah, 6
        or cl, ah
        mov dh, dl
        jmp short .chsRead
.tableChs:
        mov dh, [si+PE_CHS_START]   ; the entry's start: head,
        mov cx, [si+PE_CHS_START+1] ; sector and cylinder
.chsRead:
        mov dl, [drive]
        xor ax, ax
        mov es, ax
        mov bx, BOOT_ADDR
        mov ax, (INT13_READ << 8) | 1
        int 0x13
        jmp short .done
.fail:
        stc
.done:
        pop di
        pop si
        pop bx
        ret

packet:
        db DAP_SIZE, 0              ; size of the packet, reserved
        dw 1                        ; one sector
        dw BOOT_ADDR, 0             ; to 0000:7C00
.lba:   dd 0, 0                     ; from this sector

drive           db 0
msgBadTable     db 13, 10, "Partition table damaged", 0
msgNoActive     db 13, 10, "No active partition", 0
msgReadError    db 13, 10, "Boot sector read error", 0
msgNoSystem     db 13, 10, "No operating system", 0
msgRestart      db 13, 10, "Press a key to restart", 13, 10, 0

        SLOT_END DISK_SIG_OFFSET, MBR code
        dd DISK_SIGNATURE
        dw 0
        SLOT_END PART_TABLE + ENTRIES * PE_SIZE, MBR partition table
        dw BOOT_SIG
