; SPDX-License-Identifier: GPL-3.0-or-later
;
; Stand-in for a system file (NTLDR, IO.SYS, IBMBIO.COM) or for a partition's
; boot sector, for the boot tests. It records the registers it was entered
; with and the memory the boot protocols speak of, checks which sectors of
; its own file are in memory, reports all of it over the second serial port
; (the first one carries the BIOS's screen) as one line, and ends qemu
; through the isa-debug-exit device (exit status 33).
;
; Assemble with -D ORIGIN=<offset of this sector within its segment>:
; 0 for NTLDR and IBMBIO.COM (entered at seg:0000), 200h for IO.SYS (entered
; at 0070:0200), 7C00h as a boot sector. The test puts this sector into a
; file of pattern sectors at sector ORIGIN/512 and patches `sectorsToCheck`.
;
; Pattern sector k of a file: word 0 = k, word 1 = NOT k, word j (2-255) =
; (k AND 0FFh) * 256 + j.

        bits 16
        cpu 386

%ifndef ORIGIN
%error define ORIGIN
%endif

COM2            equ 0x2F8           ; the report's own port
DEBUG_EXIT      equ 0xF4            ; isa-debug-exit, iobase=0xf4
EXIT_VALUE      equ 0x10            ; qemu exits with (10h << 1) | 1 = 33
SPY_AREA        equ 0x4F0           ; where the INT 13h spy keeps its counters

        org ORIGIN

Entry:
        jmp short Start
sectorsToCheck  dw 0                ; patched by the test: sectors of the file

Start:
        mov [cs:regs.ax], ax
        mov [cs:regs.bx], bx
        mov [cs:regs.cx], cx
        mov [cs:regs.dx], dx
        mov [cs:regs.si], si
        mov [cs:regs.di], di
        mov [cs:regs.bp], bp
        mov [cs:regs.sp], sp
        mov [cs:regs.ds], ds
        mov [cs:regs.es], es
        mov [cs:regs.ss], ss
        mov [cs:regs.cs], cs
        push cs                     ; copy the 16 bytes DS:SI points at
        pop es                      ; (the MBR's partition entry)
        mov di, entryCopy
        mov cx, 16
        cld
        rep movsb
        mov ax, cs                  ; from here on our own stack, at the end
        mov ss, ax                  ; of this sector
        mov sp, ORIGIN + 512
        call .here
.here:
        pop ax
        sub ax, .here - Entry
        mov [cs:regs.ip], ax
        push cs
        pop ds
        call CheckSectors
        mov [firstBad], ax

        mov si, textBegin
        call PutText
        mov si, regs                ; the words of regs, in their order
        mov cx, REG_WORDS
.regs:
        lodsw
        call PutWord
        loop .regs
        xor ax, ax
        mov fs, ax
        mov si, lowWords            ; words of low memory
.low:
        lodsw
        test ax, ax
        jz .names
        mov bx, ax
        mov ax, [fs:bx]
        call PutWord
        jmp short .low
.names:
        mov bx, 0x500
        call PutName
        mov bx, 0x520
        call PutName
        mov al, ' '
        call PutChar
        mov bx, entryCopy
.entryBytes:
        mov al, [bx]
        call PutHex8
        inc bx
        cmp bx, entryCopy + 16
        jb .entryBytes
        mov si, textEnd
        call PutText
        mov al, EXIT_VALUE
        out DEBUG_EXIT, al
.halt:
        cli
        hlt
        jmp short .halt

; ---------------------------------------------------------------------------
; CheckSectors
; Out:  AX = the first sector of this file (other than this one) whose pattern
;       is not in memory where it belongs, or sectorsToCheck when all are
; Changes: AX, BX, DX, ES
; ---------------------------------------------------------------------------
CheckSectors:
        xor dx, dx                  ; DX = sector number k
.sector:
        cmp dx, [sectorsToCheck]
        jae .done
        cmp dx, ORIGIN / 512
        je .next                    ; this sector holds the code
        mov ax, dx
        shl ax, 5
        add ax, [regs.cs]
        mov es, ax                  ; ES:0000 = where sector k belongs
        cmp [es:0], dx
        jne .done
        mov ax, dx
        not ax
        cmp [es:2], ax
        jne .done
        mov bx, 4
        mov ah, dl                  ; high byte: k AND 0FFh
        mov al, 2                   ; low byte: the word's index
.word:
        cmp [es:bx], ax
        jne .done
        add bx, 2
        inc al
        jnz .word
.next:
        inc dx
        jmp short .sector
.done:
        mov ax, dx
        ret

; ---------------------------------------------------------------------------
; PutText: SI = zero-terminated text. Changes AL, SI.
; PutName: a space and the 11 bytes at FS:BX, spaces and control
;          characters shown as '_'.
;          Changes AL, BX.
; PutWord: a space and AX in hex; PutHex16: AX; PutHex8: AL. Change AX.
; PutChar: AL. Keeps everything.
; ---------------------------------------------------------------------------
PutText:
        lodsb
        test al, al
        jz .end
        call PutChar
        jmp short PutText
.end:
        ret

PutName:
        mov al, ' '
        call PutChar
        push cx
        mov cx, 11
.char:
        mov al, [fs:bx]
        cmp al, ' '
        ja .show
        mov al, '_'                 ; spaces (and control characters)
.show:
        call PutChar
        inc bx
        loop .char
        pop cx
        ret

PutWord:
        push ax
        mov al, ' '
        call PutChar
        pop ax
PutHex16:
        push ax
        mov al, ah
        call PutHex8
        pop ax
PutHex8:
        push ax
        shr al, 4
        call PutNibble
        pop ax
PutNibble:
        and al, 0x0F
        add al, '0'
        cmp al, '9'
        jbe PutChar
        add al, 'A' - '9' - 1
PutChar:
        push dx
        push ax
        mov dx, COM2 + 5            ; line status
.wait:
        in al, dx
        test al, 0x20               ; transmitter empty?
        jz .wait
        pop ax
        mov dx, COM2
        out dx, al
        pop dx
        ret

textBegin       db 13, 10, "STANDIN", 0
textEnd         db 13, 10, 0

; The report, after "STANDIN": the words of regs in their order (CS, IP, AX,
; BX, CX, DX, SI, DI, BP, SP, DS, ES, SS at entry, then the first sector not
; in memory), then the words of low memory at these addresses, then the 11
; bytes at 0000:0500 and at 0000:0520, then the 16 bytes at the entry's
; DS:SI. The test reads them in this order.
lowWords:
        dw 0x7BFC, 0x7BFE           ; below the boot sector: data start (IO.SYS)
        dw 0x7C02                   ; third and fourth byte of the boot sector
        dw 0x7C18, 0x7C1A           ; its sectors per track and heads
        dw 0x7C1C, 0x7C1E           ; its hidden sectors
        dw 0x7C24, 0x7C40           ; its drive number (FAT12/16, FAT32)
        dw 0x78, 0x7A               ; INT 1Eh vector
        dw 0x413                    ; KiB of conventional memory
        dw 0x51A, 0x53A             ; first clusters in the entries at 0500h, 0520h
        dw SPY_AREA + 12            ; the spy's mark
        dw SPY_AREA + 4, SPY_AREA + 6, SPY_AREA + 8, SPY_AREA + 10 ; its counts
        dw 0

regs:
.cs     dw 0
.ip     dw 0
.ax     dw 0
.bx     dw 0
.cx     dw 0
.dx     dw 0
.si     dw 0
.di     dw 0
.bp     dw 0
.sp     dw 0
.ds     dw 0
.es     dw 0
.ss     dw 0
firstBad dw 0
REG_WORDS equ ($ - regs) / 2
entryCopy times 16 db 0

%if ($ - $$) > 512 - 64
%error the stand-in leaves too little room for its stack
%endif
        times 510 - ($ - $$) db 0
        dw 0xAA55
