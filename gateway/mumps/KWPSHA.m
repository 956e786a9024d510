KWPSHA ; SHA-256 in M, for the line service's resume tokens: no process is started per hash
 ; $$SHA^KWPSHA(bytes) is the digest as 64 lower-case hexadecimal digits.
 Q
 ;
SHA(m) ; The SHA-256 of the bytes m. A word is a bit string ($C(0) and four bytes) for the
 ; bitwise functions; sums and rotations work on its two 16-bit halves, which keeps every
 ; number within the engine's fast integers (larger ones cost microseconds each)
 N p,k,h,w,i,n,a,b,c,d,e,f,g,j,t,x,l
 S p=1 F i=0:1:16 S p(i)=p,p=p*2
 S k="428a2f9871374491b5c0fbcfe9b5dba53956c25b59f111f1923f82a4ab1c5ed5d807aa9812835b01243185be550c7dc372be5d7480deb1fe9bdc06a7c19bf174e49b69c1efbe47860fc19dc6240ca1cc2de92c6f4a7484aa5cb0a9dc76f988da983e5152a831c66db00327c8bf597fc7c6e00bf3d5a7914706ca635114292967"
 S k=k_"27b70a852e1b21384d2c6dfc53380d13650a7354766a0abb81c2c92e92722c85a2bfe8a1a81a664bc24b8b70c76c51a3d192e819d6990624f40e3585106aa07019a4c1161e376c082748774c34b0bcb5391c0cb34ed8aa4a5b9cca4f682e6ff3748f82ee78a5636f84c878148cc7020890befffaa4506cebbef9a3f7c67178f2"
 S h="6a09e667bb67ae853c6ef372a54ff53a510e527f9b05688c1f83d9ab5be0cd19"
 F i=0:1:63 S k(i)=$$WORD($E(k,i*8+1,i*8+8))
 F i=1:1:8 S h(i)=$$WORD($E(h,i*8-7,i*8))
 ; Padding: a 1 bit, zeros to 56 bytes modulo 64, the length in bits in eight bytes
 S l=$L(m)*8,m=m_$C(128)_$TR($J("",55-$L(m)#64)," ",$C(0))
 S x="" F i=1:1:8 S x=$C(l#256)_x,l=l\256
 S m=m_x
 F n=0:64:$L(m)-1 D
 . F i=0:1:15 S w(i)=$C(0)_$E(m,n+(i*4)+1,n+(i*4)+4)
 . F i=16:1:63 S x=w(i-15),t=w(i-2),w(i)=$$ADD($$ADD(w(i-16),$ZBITXOR($ZBITXOR($$ROTR(x,7),$$ROTR(x,18)),$$SHR(x,3))),$$ADD(w(i-7),$ZBITXOR($ZBITXOR($$ROTR(t,17),$$ROTR(t,19)),$$SHR(t,10))))
 . S a=h(1),b=h(2),c=h(3),d=h(4),e=h(5),f=h(6),g=h(7),j=h(8)
 . F i=0:1:63 D
 . . S t=$$ADD($$ADD(j,$ZBITXOR($ZBITXOR($$ROTR(e,6),$$ROTR(e,11)),$$ROTR(e,25))),$$ADD($ZBITXOR($ZBITAND(e,f),$ZBITAND($ZBITNOT(e),g)),$$ADD(k(i),w(i))))
 . . S x=$$ADD($ZBITXOR($ZBITXOR($$ROTR(a,2),$$ROTR(a,13)),$$ROTR(a,22)),$ZBITXOR($ZBITXOR($ZBITAND(a,b),$ZBITAND(a,c)),$ZBITAND(b,c)))
 . . S j=g,g=f,f=e,e=$$ADD(d,t),d=c,c=b,b=a,a=$$ADD(t,x)
 . S h(1)=$$ADD(h(1),a),h(2)=$$ADD(h(2),b),h(3)=$$ADD(h(3),c),h(4)=$$ADD(h(4),d)
 . S h(5)=$$ADD(h(5),e),h(6)=$$ADD(h(6),f),h(7)=$$ADD(h(7),g),h(8)=$$ADD(h(8),j)
 S x="" F i=1:1:8 F j=2:1:5 S n=$A(h(i),j),x=x_$E("0123456789abcdef",n\16+1)_$E("0123456789abcdef",n#16+1)
 Q x
 ;
WORD(hex) ; The word of eight hexadecimal digits
 N i,b S b=$C(0) F i=1:2:7 S b=b_$C($F("0123456789abcdef",$E(hex,i))-2*16+$F("0123456789abcdef",$E(hex,i+1))-2)
 Q b
 ;
ADD(x,y) ; The sum of two words modulo 2**32
 N l,h
 S l=$A(x,4)*256+$A(x,5)+($A(y,4)*256)+$A(y,5)
 S h=$A(x,2)*256+$A(x,3)+($A(y,2)*256)+$A(y,3)+(l\65536)#65536,l=l#65536
 Q $C(0,h\256,h#256,l\256,l#256)
 ;
ROTR(x,n) ; The word rotated right by n bits; p() are the powers of two of SHA
 N h,l,t S h=$A(x,2)*256+$A(x,3),l=$A(x,4)*256+$A(x,5)
 I n>15 S t=h,h=l,l=t,n=n-16
 S t=h\p(n)+(l#p(n)*p(16-n)),l=l\p(n)+(h#p(n)*p(16-n))
 Q $C(0,t\256,t#256,l\256,l#256)
 ;
SHR(x,n) ; The word shifted right by n bits, n below 16
 N h,l S h=$A(x,2)*256+$A(x,3),l=$A(x,4)*256+$A(x,5)
 S l=l\p(n)+(h#p(n)*p(16-n)),h=h\p(n)
 Q $C(0,h\256,h#256,l\256,l#256)
