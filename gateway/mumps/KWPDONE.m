KWPDONE ; KWP line service: the record of completed export runs, read by every workstation
 ; Requests "D+" (note a completed run) and "D?" (ask for the notes of a period's clients),
 ; called from KIND^KWPLSVC; protocol: PROTOCOL.md beside this routine. The record lives in
 ; the namespace's ^KWPDONE: ^KWPDONE(n)=time`company`branch`user id`user name`workstation`
 ; records`begun`period`clients (time: seconds since 1970, UTC, when the note was made) and
 ; ^KWPDONE("i",company,branch,period,client,n)="". A note is kept donedays= days (400 by
 ; default); older ones go when any log-on notes a run.
 Q
 ;
SERVE(q) ; "D", "+" or "?", then fields of eight length digits and their bytes
 N op,f
 S op=$E(q,2)
 I "+?"'[op!(op="")!'$$FIELDS($E(q,3,$L(q)),.f) D BAD Q
 ; Notes and questions belong to a log-on with a password: a resumed connection only asks Q
 I '%KWPS("auth") D SEND^KWPLSVC($$REPLY^KWPLSVC(5,"Nicht angemeldet: der Zeilendienst führt und nennt den Vermerk abgeschlossener Exporte nur nach einer erfolgreichen Anmeldung.","","")) Q
 I op="+" D NOTE(.f) Q
 D ASK(.f)
 Q
 ;
BAD ; A request of this kind that cannot be read
 D SEND^KWPLSVC($$REPLY^KWPLSVC(1,"Ungültige Anfrage an den Zeilendienst: erwartet werden ""D+"" mit Periode, Mandanten, Sätzen, Beginn, Arbeitsplatz und Benutzername oder ""D?"" mit Periode und Mandanten, jedes Feld aus acht Längenziffern und den Bytes.","",""))
 Q
 ;
FIELDS(s,f) ; Splits s into f(1), f(2), ... (f: their number); false when they do not fill s exactly
 N n,p,ok
 K f S f=0,p=1,ok=1
 F  Q:p>$L(s)  S n=$E(s,p,p+7),ok=(n?8N)&((p+7+n)'>$L(s)) Q:'ok  S f=f+1,f(f)=$E(s,p+8,p+7+n),p=p+8+n
 Q ok
 ;
KEYOK(f) ; Are period and clients fit for subscripts: a period of 1 to 32 printable characters
 ; without a back-quote, clients as numbers of up to 18 digits separated by commas?
 Q:f(1)=""!($L(f(1))>32)!(f(1)["`")!($TR(f(1),$$CTRL)'=f(1)) 0
 Q (f(2)?1.18N.(1","1.18N))&($L(f(2))'>2000)
 ;
CTRL() ; The control characters, which no stored text keeps
 N c,i S c="" F i=0:1:31,127 S c=c_$C(i)
 Q c
 ;
TEXT(s) ; A text the client sent, fit for a piece: no back-quote, no control character, 255 bytes
 Q $E($TR(s,"`"_$$CTRL),1,255)
 ;
NOTE(f) ; Notes a completed run under each of its clients, then lets notes past their time go
 N who,c,b,n,k,now
 I f'=6 D BAD Q
 I '$$KEYOK(.f)!(f(3)'?1.18N) D BAD Q
 S who=%KWPS("who"),c=$P(who,"`"),b=$P(who,"`",2),now=$ZUT\1000000
 ; The entry first, then its index: a note whose index is missing is never read, and goes
 ; with its time like any other
 S n=$I(^KWPDONE)
 S ^KWPDONE(n)=now_"`"_c_"`"_b_"`"_$P(who,"`",3)_"`"_$$TEXT(f(6))_"`"_$$TEXT(f(5))_"`"_f(3)_"`"_$$TEXT(f(4))_"`"_f(1)_"`"_f(2)
 F k=1:1:$L(f(2),",") S ^KWPDONE("i",c,b,f(1),$P(f(2),",",k),n)=""
 D PRUNE(now)
 D SEND^KWPLSVC($$REPLY^KWPLSVC(0,"","",""))
 Q
 ;
ASK(f) ; The notes of this log-on's company and branch for the period and any of the clients,
 ; newest first, at most 20, one a line; empty when there are none
 N who,c,b,k,n,r,i,out,cut,found
 I f'=2 D BAD Q
 I '$$KEYOK(.f) D BAD Q
 S who=%KWPS("who"),c=$P(who,"`"),b=$P(who,"`",2),cut=$$CUT($ZUT\1000000)
 F k=1:1:$L(f(2),",") S n="" F  S n=$O(^KWPDONE("i",c,b,f(1),$P(f(2),",",k),n)) Q:n=""  S found(n)=""
 S out="",i=0,n=""
 F  S n=$O(found(n),-1) Q:n=""!(i'<20)  S r=$G(^KWPDONE(n)) I r'="",+r'<cut S out=out_$S(i:$C(10),1:"")_r,i=i+1
 D SEND^KWPLSVC($$REPLY^KWPLSVC(0,"",out,""))
 Q
 ;
CUT(now) ; The time before which a note is past: donedays= days back, 400 when not set
 N d S d=$G(%KWPC("donedays")) S:d'?1.5N d=400
 Q now-(d*86400)
 ;
PRUNE(now) ; Removes the notes past their time, oldest first; numbers grow with time
 N cut,n,r,k
 S cut=$$CUT(now),n=""
 F  S n=$O(^KWPDONE(n)) Q:n=""!(n'=+n)  S r=$G(^KWPDONE(n)) I r'="" Q:+r'<cut  D
 . F k=1:1:$L($P(r,"`",10),",") K ^KWPDONE("i",$P(r,"`",2),$P(r,"`",3),$P(r,"`",9),$P($P(r,"`",10),",",k),n)
 . K ^KWPDONE(n)
 Q
